#include "ui/pages/activity_list_model.hpp"

#include "gateway/activity_record.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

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
    QHash<QString, ActivityRecord> byId;
    byId.reserve(qsizetype(records.size()));
    for (const auto& r : records) {
        byId.insert(text(r.id), r);
        rows.push_back({text(r.id),
                        {text(r.id), r.at, double(r.durationMs), number(r.replyMs), text(r.tokenId), text(r.label),
                         text(r.mode), text(r.siriLang), text(r.botKey), text(r.botName), number(r.run),
                         number(r.step), text(r.question), r.tooLong, text(r.spoken), text(r.outcome),
                         text(r.reason)}});
    }
    // Readers of record() may be told of the change: the records go in first.
    records_ = std::move(byId);
    KeyedListModel::show(std::move(rows));
}

const ActivityRecord* ActivityListModel::record(const QString& id) const
{
    const auto it = records_.constFind(id);
    return it == records_.cend() ? nullptr : &*it;
}

} // namespace velmora
