/*
 * Builds the sheet's rows from the configured bots and the picked keys, taking numbers and tick
 * permission from EditBotsRules and handing the finished rows to KeyedListModel.
 */
#include "ui/pages/edit_bot_list_model.hpp"

#include "ui/pages/edit_bots_rules.hpp"
#include "ui/pages/qml_values.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

// The role names stand in the order in which show() fills a row's values.
EditBotListModel::EditBotListModel(QObject* parent)
    : KeyedListModel({"key", "name", "ticked", "number", "canTick"}, parent)
{
}

void EditBotListModel::show(const std::vector<BotView>& bots, const std::set<std::string>& picked)
{
    using QmlValues::text;
    // Worked out before the loop because a number depends on the whole choice: with the first and
    // third of three bots picked, the rows get 1, 0 and 2.
    const std::vector<std::string> chosen = EditBotsRules::chosen(bots, picked);
    QList<Row> rows;
    for (const auto& b : bots) {
        const bool ticked = picked.contains(b.key);
        rows.push_back({text(b.key),
                        {text(b.key), text(b.name), ticked, EditBotsRules::number(chosen, b.key),
                         EditBotsRules::canTick(ticked, chosen.size())}});
    }
    KeyedListModel::show(std::move(rows));
}

} // namespace velmora
