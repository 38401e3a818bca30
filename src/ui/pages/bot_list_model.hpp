#pragma once

#include <vector>

#include "ui/pages/keyed_list_model.hpp"

namespace velmora {

struct BotView;

// The configured bots in the configuration's order, by key. Roles: key, name, sessionId,
// strictEcho, synced.
class BotListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.bots")

public:
    explicit BotListModel(QObject* parent = nullptr);
    void show(const std::vector<BotView>& bots);
};

} // namespace velmora
