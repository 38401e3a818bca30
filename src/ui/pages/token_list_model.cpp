/*
 * Flattens token views into keyed rows of plain values for QML and passes the complete list to the
 * base model.
 */
#include "ui/pages/token_list_model.hpp"

#include "ui/pages/qml_values.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

// The values in show() are listed in this same order, so a role added here needs its value at the
// same place there.
TokenListModel::TokenListModel(QObject* parent)
    : KeyedListModel({"id", "bots", "bot", "state", "label", "siriLang", "kind", "mode", "createdAt", "activatedAt",
                      "replaces", "hasFile", "builtFor", "usedAt", "answeredHereAt", "answeredElsewhereAt",
                      "otherAccount"},
                     parent)
{
}

void TokenListModel::show(const std::vector<TokenView>& tokens)
{
    using QmlValues::number;
    using QmlValues::text;
    QList<Row> rows;
    for (const auto& t : tokens) {
        // The id goes in twice, as the row's key and as the value of its role. The mode is
        // dereferenced only when present.
        rows.push_back({text(t.id),
                        {text(t.id), QmlValues::texts(t.bots), text(t.bot()), text(velmora::text(t.state)),
                         text(t.label), text(t.siriLang), text(velmora::text(t.kind)),
                         t.mode ? text(velmora::text(*t.mode)) : QString(), t.createdAt, number(t.activatedAt),
                         text(t.replaces), t.hasFile, text(t.builtFor), number(t.usedAt), number(t.answeredHereAt),
                         number(t.answeredElsewhereAt), t.otherAccount}});
    }
    KeyedListModel::show(std::move(rows));
}

} // namespace velmora
