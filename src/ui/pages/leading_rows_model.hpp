#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The first `limit` rows of a list, in its order, changing in place as it does; -1 (the default)
// shows every row. A long list shown in steps raises the limit until it is -1.
class LeadingRowsModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)

public:
    explicit LeadingRowsModel(QObject* parent = nullptr);

    int limit() const { return limit_; }
    void setLimit(int limit);

signals:
    void limitChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int limit_ = -1;
};

} // namespace velmora
