/*
 * Turns the bots of a snapshot into keyed rows for the base list.
 */
#include "ui/pages/bot_list_model.hpp"

#include "ui/pages/qml_values.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

BotListModel::BotListModel(QObject* parent)
    : KeyedListModel({"key", "name", "sessionId", "strictEcho", "synced"}, parent)
{
}

void BotListModel::show(const std::vector<BotView>& bots)
{
    using QmlValues::text;
    QList<Row> rows;
    // The key comes first to identify the row, then the values in the order of the constructor's
    // role names.
    for (const auto& b : bots)
        rows.push_back({text(b.key), {text(b.key), text(b.name), text(b.sessionId), b.strictEcho, b.synced}});
    KeyedListModel::show(std::move(rows));
}

} // namespace velmora
