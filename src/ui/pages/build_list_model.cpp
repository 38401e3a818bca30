/*
 * Turns made Shortcuts into keyed rows, using the same conversion as the single build value.
 */
#include "ui/pages/build_list_model.hpp"

#include "ui/model/model_types.hpp"
#include "ui/pages/build_value.hpp"

namespace velmora {

BuildListModel::BuildListModel(QObject* parent)
    : KeyedListModel({"tokenId", "name", "isSigned", "steps", "host", "say", "prompt", "endWord", "hasEndWord"}, parent)
{
}

void BuildListModel::show(const std::vector<ShortcutBuild>& builds)
{
    QList<Row> rows;
    for (const auto& b : builds) {
        const BuildValue v = BuildValue::of(b);
        // The values follow the order of the constructor's role names; a field added to one must
        // be added at the same place in the other.
        rows.push_back({v.tokenId, {v.tokenId, v.name, v.isSigned, v.steps, v.host, v.say, v.prompt, v.endWord, v.hasEndWord}});
    }
    KeyedListModel::show(std::move(rows));
}

} // namespace velmora
