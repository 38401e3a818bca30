/*
 * Keeps a list model in step with successive lists by changing only what differs. show() makes the
 * keys unique, removes the rows that are gone, then walks the new order from the top, keeping,
 * moving or inserting rows, while update() reports changed values. Views are told of each change
 * as it happens, so rows_ must match the announced state at every step.
 */
#include "ui/pages/keyed_list_model.hpp"

#include <QHash>
#include <QSet>

namespace velmora {

namespace {

// Separates a repeated key from the number that tells its rows apart; no key holds it.
constexpr QChar repeatMark(0x1f);

} // namespace

KeyedListModel::KeyedListModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles))
{
}

int KeyedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Roles count up from Qt::UserRole (256), so role 258 reads the third value. Built-in roles
    // such as DisplayRole give a negative column and an empty value.
    const int column = role - Qt::UserRole;
    const auto& values = rows_[index.row()].values;
    return column >= 0 && column < values.size() ? values[column] : QVariant();
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + i, roles_[i]);
    return names;
}

int KeyedListModel::indexOf(const QString& key) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key)
            return i;
    return -1;
}

QString KeyedListModel::keyAt(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].key : QString();
}

void KeyedListModel::show(QList<Row> next)
{
    QHash<QString, int> seen;
    for (Row& row : next) {
        // Three rows keyed "a" become "a", "a" + mark + "1" and "a" + mark + "2". The first keeps
        // its plain key, so it stays the same row when a duplicate turns up. The steps below rely
        // on unique keys.
        if (const int n = seen[row.key]++; n > 0)
            row.key += repeatMark + QString::number(n);
    }
    QSet<QString> wanted;
    for (const Row& row : next)
        wanted.insert(row.key);
    // For example, a, b, c shown as c, a, d: b is removed, c moves up to the top, a is already in
    // place, and d is inserted at the end.
    const int before = count();

    // The rows that go, a run at a time from the end.
    for (int i = int(rows_.size()) - 1; i >= 0;) {
        if (wanted.contains(rows_[i].key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(rows_[first - 1].key))
            --first;
        // Going from the end keeps the indexes of the rows still to be checked valid.
        beginRemoveRows({}, first, i);
        rows_.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Every place in turn: the row already there, a row moved up from further down, or a run of new rows.
    QSet<QString> had;
    for (const Row& row : rows_)
        had.insert(row.key);
    for (int i = 0; i < next.size();) {
        if (i < rows_.size() && rows_[i].key == next[i].key) {
            update(i, next[i].values);
            ++i;
            continue;
        }
        if (had.contains(next[i].key)) {
            // Rows above i already match `next` and keys are unique, so a held key not at i must
            // be further down; that is why the search needs no bound.
            int from = i + 1;
            while (rows_[from].key != next[i].key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            rows_.move(from, i);
            endMoveRows();
            update(i, next[i].values);
            ++i;
            continue;
        }
        // The run stops before a key that is already held, as that row has to be moved, not
        // inserted.
        int last = i;
        while (last + 1 < next.size() && !had.contains(next[last + 1].key))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k)
            rows_.insert(k, next[k]);
        endInsertRows();
        i = last + 1;
    }
    // Sent once at the end, and not at all when as many rows came as went.
    if (count() != before)
        emit countChanged();
}

void KeyedListModel::update(int row, const QList<QVariant>& values)
{
    QList<QVariant>& held = rows_[row].values;
    // The very values held already: nothing to compare.
    if (held.isSharedWith(values))
        return;
    QList<int> changed;
    for (int i = 0; i < values.size(); ++i) {
        if (i < held.size() && held[i] == values[i])
            continue;
        changed << Qt::UserRole + i;
    }
    if (changed.isEmpty())
        return;
    // Stored before the signal, because views read the new values back through data() while
    // handling it.
    held = values;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, changed);
}

} // namespace velmora
