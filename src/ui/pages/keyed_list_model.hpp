#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// A list for QML whose rows have identities: showing a new list changes the rows in place (a
// removal, a move, an insertion, or a change of the roles whose values differ), never by a reset,
// so delegates keep their state and transitions run for the rows that came or went. The values of
// a row are held in the order of the roles given at construction. Subclasses derive as
// `public velmora::KeyedListModel` (the QML type registration needs the qualified name).
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row {
        QString key;
        QList<QVariant> values;  // one for each role, in order
    };

    KeyedListModel(QList<QByteArray> roles, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<Row>& rows() const { return rows_; }
    // The row of the key, -1 when none has it.
    Q_INVOKABLE int indexOf(const QString& key) const;
    // The key of a row, "" for none; a delegate's identity (a role cannot be called "id" in QML).
    Q_INVOKABLE QString keyAt(int row) const;

    // Makes the rows those of `next`, in its order. A key that comes twice names two rows.
    void show(QList<Row> next);

signals:
    void countChanged();

private:
    void update(int row, const QList<QVariant>& values);

    QList<QByteArray> roles_;
    QList<Row> rows_;
};

} // namespace velmora
