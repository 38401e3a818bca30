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
    for (const auto& r : records) {
        rows.push_back({text(r.id),
                        {text(r.id), r.at, double(r.durationMs), number(r.replyMs), text(r.tokenId), text(r.label),
                         text(r.mode), text(r.siriLang), text(r.botKey), text(r.botName), number(r.run),
                         number(r.step), text(r.question), r.tooLong, text(r.spoken), text(r.outcome),
                         text(r.reason)}});
    }
    KeyedListModel::show(std::move(rows));
}

} // namespace velmora
