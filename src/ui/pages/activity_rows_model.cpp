/*
 * Adds display texts to each row of the activity list while the list's own roles pass straight
 * through. A read of an added role finds the row's record id, then takes that id's texts from a
 * cache that is filled on first read. Signals from the list, the bots and the language drop cached
 * texts before views are told to read again. The cached texts share one calendar, one bot-count
 * flag and the day the first of them was worked out, so a change of language, day or flag drops
 * them all.
 */
#include "ui/pages/activity_rows_model.hpp"

#include <unicode/calendar.h>

#include "core/store/file_util.hpp"
#include "ui/kit/kit_enums.hpp"
#include "ui/pages/activity_list_model.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

namespace {

// data() answers the range from recordIdRole to lastRole itself and passes every other role to the
// list, so a new role belongs inside the range and lastRole must move with it.
enum Role {
    recordIdRole = Qt::UserRole + 100,
    headerRole,
    headerSuffixRole,
    headerMutedRole,
    badgeShownRole,
    badgeTextRole,
    badgeStyleRole,
    metaRole,
    detailsRole,
    bodyRole,
    noteRole,
    answerRole,
    partialRole,
    lastRole = partialRole,
};

// The roles announced when texts go stale. recordId is left out because it is the key of the
// texts, not one of them.
const QList<int> derivedRoles = [] {
    QList<int> roles;
    for (int r = headerRole; r <= lastRole; ++r)
        roles << r;
    return roles;
}();

QString bodyName(HomeRules::RowBody body)
{
    switch (body) {
    case HomeRules::RowBody::note:
        return QStringLiteral("note");
    case HomeRules::RowBody::answer:
        return QStringLiteral("answer");
    case HomeRules::RowBody::none:
        break;
    }
    return QStringLiteral("none");
}

const Tr& shownTr()
{
    return ModelView::instance()->tr()->tr();
}

} // namespace

ActivityRowsModel::ActivityRowsModel(QObject* parent)
    : QIdentityProxyModel(parent), list_(ModelView::instance()->activity())
{
    setSourceModel(list_);
    // Looked up by name, since the list's role numbers are its own; -1 if it has no such role.
    idRole_ = list_->roleNames().key("id", -1);
    manyBots_ = ModelView::instance()->bots()->count() > 1;

    // The base class already forwards the list's own change. This second signal comes after the
    // stale texts are dropped, so views that read the added roles again get fresh ones.
    connect(list_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        forget(from.row(), to.row());
        emit dataChanged(mapFromSource(from), mapFromSource(to), derivedRoles);
    });
    // Before the removal, not after it: forget() reads the ids from the rows, which must still be
    // there.
    connect(list_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { forget(first, last); });
    connect(list_, &QAbstractItemModel::modelReset, this, [this] { texts_.clear(); });
    connect(list_, &QAbstractItemModel::rowsInserted, this, &ActivityRowsModel::renewIfNewDay);
    connect(ModelView::instance(), &ModelView::trChanged, this, &ActivityRowsModel::renew);
    connect(ModelView::instance()->bots(), &KeyedListModel::countChanged, this, &ActivityRowsModel::followBots);
}

QHash<int, QByteArray> ActivityRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(recordIdRole, "recordId");
    names.insert(headerRole, "header");
    names.insert(headerSuffixRole, "headerSuffix");
    names.insert(headerMutedRole, "headerMuted");
    names.insert(badgeShownRole, "badgeShown");
    names.insert(badgeTextRole, "badgeText");
    names.insert(badgeStyleRole, "badgeStyle");
    names.insert(metaRole, "meta");
    names.insert(detailsRole, "details");
    names.insert(bodyRole, "body");
    names.insert(noteRole, "note");
    names.insert(answerRole, "answer");
    names.insert(partialRole, "partial");
    return names;
}

QVariant ActivityRowsModel::data(const QModelIndex& index, int role) const
{
    if (role < recordIdRole || role > lastRole)
        return QIdentityProxyModel::data(index, role);
    // A stale or foreign index, or one with a parent, gives an empty value instead of reaching the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString id = list_->data(mapToSource(index), idRole_).toString();
    if (role == recordIdRole)
        return id;
    // The reference points into the cache, which a later insertion or removal may move, so the
    // value is copied out before returning.
    const Texts& t = texts(id);
    using QmlValues::text;
    switch (role) {
    case headerRole:
        return text(t.header.text);
    case headerSuffixRole:
        return text(t.header.suffix);
    case headerMutedRole:
        return t.header.muted;
    case badgeShownRole:
        return t.badge.shown;
    case badgeTextRole:
        return text(t.badge.text);
    case badgeStyleRole:
        return BadgeStyles::to(t.badge.style);
    case metaRole:
        return text(t.line.meta);
    case detailsRole:
        return text(t.line.details);
    case bodyRole:
        return bodyName(t.body);
    case noteRole:
        return text(t.line.note);
    case answerRole:
        return text(t.line.spoken);
    case partialRole:
        return text(t.line.partial);
    default:
        return {};
    }
}

const ActivityRowsModel::Texts& ActivityRowsModel::texts(const QString& id) const
{
    if (const auto it = texts_.constFind(id); it != texts_.cend())
        return *it;
    // Static, so that the returned reference outlives the call. It is not put in the cache, so an
    // id without a record is looked up again next time.
    static const Texts none;
    const ActivityRecord* record = list_->record(id);
    if (!record)
        return none;
    // Set by the first texts worked out after a renewal and left alone by later ones, so it marks
    // the oldest day in the cache.
    if (!day_.isValid())
        day_ = QDate::currentDate();
    const Tr& T = shownTr();
    if (!calendar_) {
        UErrorCode status = U_ZERO_ERROR;
        calendar_.reset(icu::Calendar::createInstance(T.locale(), status));
        // Without a calendar the line keeps its default values, while the header, badge and body
        // are still worked out below.
        if (U_FAILURE(status))
            calendar_.reset();
    }
    Texts t;
    if (calendar_)
        t.line = ActivityLine(*record, T, manyBots_, FileUtil::nowMs(), *calendar_);
    t.header = HomeRules::rowHeader(*record, T);
    t.badge = HomeRules::rowBadge(*record, t.line, T);
    t.body = HomeRules::rowBody(t.line);
    return *texts_.insert(id, std::move(t));
}

void ActivityRowsModel::forget(int first, int last)
{
    // Works for rows whose texts were never read too: removing an id that is not in the cache does
    // nothing.
    for (int row = first; row <= last; ++row)
        texts_.remove(list_->data(list_->index(row), idRole_).toString());
}

void ActivityRowsModel::renew()
{
    // All three go together: the calendar depends on the language and the day on when the texts
    // are made. Both are set again by the next read.
    texts_.clear();
    day_ = QDate();
    calendar_.reset();
    if (const int n = rowCount(); n > 0)
        emit dataChanged(index(0, 0), index(n - 1, 0), derivedRoles);
}

void ActivityRowsModel::renewIfNewDay()
{
    // A row's time reads "yesterday" or a date once its day is over.
    if (day_.isValid() && day_ != QDate::currentDate())
        renew();
}

void ActivityRowsModel::followBots()
{
    // Only crossing between one bot and several matters: going from 1 to 2 renews every row, going
    // from 2 to 3 renews none.
    const bool many = ModelView::instance()->bots()->count() > 1;
    if (many == manyBots_)
        return;
    manyBots_ = many;
    renew();
}

} // namespace velmora
