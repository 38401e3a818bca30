#pragma once

#include <memory>
#include <vector>

#include <QHash>

#include "gateway/activity_record.hpp"
#include "ui/pages/keyed_list_model.hpp"

namespace velmora {

// The gateway's recent activity records, newest first, by id. Roles: id, at, durationMs,
// replyMs, tokenId, label, mode, siriLang, botKey, botName, run, step, question, tooLong, spoken,
// outcome, reason. Times and numbers that a record lacks are -1, texts "".
class ActivityListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.activity")

public:
    explicit ActivityListModel(QObject* parent = nullptr);
    void show(const std::vector<ActivityRecord>& records);
    // The record shown with that id; null when none is.
    const ActivityRecord* record(const QString& id) const;

private:
    // A record shown and its row's values, kept so that a list that mostly repeats the last one
    // converts only what is new.
    struct Shown {
        std::shared_ptr<const ActivityRecord> record;
        QList<QVariant> values;
    };
    QHash<QString, Shown> shown_;
};

} // namespace velmora
