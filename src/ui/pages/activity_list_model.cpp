/*
 * Shows activity records as keyed rows and finds a record by its id. show() takes the full list
 * each time, reuses the converted values of unchanged records and forgets ids that are no longer
 * given. The rows go to the base model, while shown_ keeps the records behind them.
 */
#include "ui/pages/activity_list_model.hpp"

#include "gateway/activity_record.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

// The values built in show() follow the order of these names, so both lists must change together.
ActivityListModel::ActivityListModel(QObject* parent)
    : KeyedListModel({"id", "at", "durationMs", "replyMs", "tokenId", "label", "mode", "siriLang", "botKey",
                      "botName", "run", "step", "question", "tooLong", "spoken", "outcome", "reason"},
                     parent)
{
}

void ActivityListModel::show(const std::vector<ActivityRecord>& records)
{
    using QmlValues::number;
    using QmlValues::text;
    QList<Row> rows;
    rows.reserve(qsizetype(records.size()));
    QHash<QString, Shown> shown;
    shown.reserve(qsizetype(records.size()));
    for (const auto& r : records) {
        const QString id = text(r.id);
        auto it = shown_.constFind(id);
        Shown entry;
        // The same id is not enough: a record with any changed field is converted afresh.
        if (it != shown_.cend() && *it->record == r) {
            // Copying the entry shares its record, so a pointer from record() stays good across
            // show() while the record is unchanged.
            entry = *it;
        } else {
            entry.record = std::make_shared<const ActivityRecord>(r);
            entry.values = {id, r.at, double(r.durationMs), number(r.replyMs), text(r.tokenId), text(r.label),
                            text(r.mode), text(r.siriLang), text(r.botKey), text(r.botName), number(r.run),
                            number(r.step), text(r.question), r.tooLong, text(r.spoken), text(r.outcome),
                            text(r.reason)};
        }
        rows.push_back({id, entry.values});
        shown.insert(id, std::move(entry));
    }
    // Readers of record() may be told of the change: the records go in first.
    shown_ = std::move(shown);
    KeyedListModel::show(std::move(rows));
}

// Gives null for an unknown id. The model owns the record, so the pointer must not be kept past a
// show() that changes or drops it.
const ActivityRecord* ActivityListModel::record(const QString& id) const
{
    const auto it = shown_.constFind(id);
    return it == shown_.cend() ? nullptr : it->record.get();
}

} // namespace velmora
