#pragma once

#include <set>
#include <string>
#include <vector>

#include "ui/pages/keyed_list_model.hpp"

namespace velmora {

struct BotView;

// The edit-bots sheet's rows: every configured bot in the list's order, by key. Roles: key, name,
// ticked, number (its place among the chosen, 0 when not chosen), canTick.
class EditBotListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read EditBotsPresenter.rows")

public:
    explicit EditBotListModel(QObject* parent = nullptr);
    void show(const std::vector<BotView>& bots, const std::set<std::string>& picked);
};

} // namespace velmora
