#pragma once

#include <memory>

#include <QDate>
#include <QHash>
#include <QIdentityProxyModel>
#include <QtQml/qqmlregistration.h>

#include "ui/activity_line.hpp"
#include "ui/pages/home_rules.hpp"

namespace velmora {

class ActivityListModel;

// The home page's activity rows: ModelView.activity row for row (so rows come, go and change in
// place as records do), with the texts each row shows in the interface language. Besides the
// list's roles: recordId, header, headerSuffix, headerMuted, badgeShown, badgeText, badgeStyle (a
// BadgeStyle), meta, details, body ("none", "note" or "answer"), note, answer and partial. A row's
// texts are worked out when first read and kept until its record, the language or the number of
// bots changes, or the day does.
class ActivityRowsModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ActivityRowsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every row's texts are worked out afresh.
    void renew();

private:
    struct Texts {
        HomeRules::RowHeader header;
        HomeRules::RowBadge badge;
        HomeRules::RowBody body = HomeRules::RowBody::none;
        ActivityLine line;
    };
    const Texts& texts(const QString& id) const;
    void forget(int first, int last);
    void renewIfNewDay();
    void followBots();

    ActivityListModel* list_;
    int idRole_ = -1;
    bool manyBots_ = false;
    mutable QHash<QString, Texts> texts_;
    mutable QDate day_;
    // The interface language's calendar, in the system's time zone; made when first needed.
    mutable std::unique_ptr<icu::Calendar> calendar_;
};

} // namespace velmora
