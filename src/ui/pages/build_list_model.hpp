#pragma once

#include <vector>

#include "ui/pages/keyed_list_model.hpp"

namespace velmora {

struct ShortcutBuild;

// Made Shortcuts (the batch of a replacement run), by token id. Roles: the fields of buildValue
// but `present`: tokenId, name, isSigned, steps, host, say, prompt, endWord, hasEndWord.
class BuildListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.batch")

public:
    explicit BuildListModel(QObject* parent = nullptr);
    void show(const std::vector<ShortcutBuild>& builds);
};

} // namespace velmora
