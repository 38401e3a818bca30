/*
 * Drives KeyedListModel::show() from one list to the next and checks both the rows it ends with
 * and the signals it sends on the way. Lists are written as short specs: rows() turns them into
 * model rows and shown() reads them back through data(), so the result compares directly with the
 * list asked for. Where a QAbstractItemModelTester in Fatal mode watches the model too, a row
 * signal that does not fit the actual rows aborts the run.
 */
#include <random>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/pages/keyed_list_model.hpp"

namespace velmora {
namespace {

// Rows "key" or "key=label"; the label is the second role, the key itself the first.
QList<KeyedListModel::Row> rows(const QStringList& specs)
{
    QList<KeyedListModel::Row> out;
    for (const QString& spec : specs) {
        const QString key = spec.section('=', 0, 0);
        // Only the first '=' splits, so "a=b=c" has the label "b=c"; without one the key doubles
        // as the label.
        const QString label = spec.contains('=') ? spec.section('=', 1) : key;
        out.push_back({key, {key, label}});
    }
    return out;
}

// Inverse of rows(), except that a label equal to its key is dropped: "a=a" would come back as
// "a", so specs leave such labels out.
QStringList shown(const KeyedListModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString key = model.data(model.index(i), Qt::UserRole).toString();
        const QString label = model.data(model.index(i), Qt::UserRole + 1).toString();
        out << (label == key ? key : key + "=" + label);
    }
    return out;
}

// Counts signals from its construction on, so it has to be made after the starting list is shown.
struct Signals {
    explicit Signals(KeyedListModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted), removed(&m, &QAbstractItemModel::rowsRemoved),
          moved(&m, &QAbstractItemModel::rowsMoved), changed(&m, &QAbstractItemModel::dataChanged),
          reset(&m, &QAbstractItemModel::modelReset), layout(&m, &QAbstractItemModel::layoutChanged),
          count(&m, &KeyedListModel::countChanged)
    {
    }
    QSignalSpy inserted, removed, moved, changed, reset, layout, count;
};

TEST(KeyedListModel, ChangesRowsInPlaceWithTheFewestSignals)
{
    struct Case {
        QStringList from;
        QStringList to;
        // Signals, not rows: neighbouring rows share one. Going from a,b,c,d to a,d removes b and
        // c at once, but to b,d removes a and c apart, hence 2.
        int inserts, removes, moves, changes;
    } cases[] = {
        {{}, {"a", "b", "c"}, 1, 0, 0, 0},
        {{"a", "b", "c"}, {"a", "b", "c"}, 0, 0, 0, 0},
        {{"a", "b", "c"}, {"a", "b=B", "c"}, 0, 0, 0, 1},
        {{"a", "b", "c"}, {"a", "c"}, 0, 1, 0, 0},
        {{"a", "b", "c", "d"}, {"a", "d"}, 0, 1, 0, 0},
        {{"a", "b", "c", "d"}, {"b", "d"}, 0, 2, 0, 0},
        {{"a", "b", "c"}, {"c", "a", "b"}, 0, 0, 1, 0},
        {{"a", "b", "c"}, {"c", "b", "a"}, 0, 0, 2, 0},
        {{"a", "b", "c"}, {"x", "a", "y", "z", "c=C"}, 2, 1, 0, 1},
        {{"a", "b", "c"}, {}, 0, 1, 0, 0},
        {{"a", "a"}, {"a"}, 0, 1, 0, 0},
        {{"a"}, {"a", "a=again"}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KeyedListModel model({"key", "label"}, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.show(rows(c.from));
        Signals spy(model);
        model.show(rows(c.to));
        const auto trace = c.from.join(',') + " -> " + c.to.join(',');
        EXPECT_EQ(shown(model), c.to) << trace.toStdString();
        EXPECT_EQ(spy.inserted.size(), c.inserts) << trace.toStdString();
        EXPECT_EQ(spy.removed.size(), c.removes) << trace.toStdString();
        EXPECT_EQ(spy.moved.size(), c.moves) << trace.toStdString();
        EXPECT_EQ(spy.changed.size(), c.changes) << trace.toStdString();
        EXPECT_EQ(spy.reset.size() + spy.layout.size(), 0) << trace.toStdString();
        // One countChanged covers the whole show(): a,b,c to x,a,y,z,c=C takes two inserts and a
        // removal, yet the count goes from 3 to 5 once.
        EXPECT_EQ(spy.count.size(), c.from.size() == c.to.size() ? 0 : 1) << trace.toStdString();
    }
}

TEST(KeyedListModel, TellsOnlyTheRolesThatChanged)
{
    KeyedListModel model({"key", "label", "flag"}, nullptr);
    model.show({{"a", {"a", "one", false}}});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.show({{"a", {"a", "one", true}}});
    ASSERT_EQ(changed.size(), 1);
    // Argument 2 of dataChanged is the role list; roles count up from Qt::UserRole in constructor
    // order, which makes "flag" UserRole + 2.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::UserRole + 2});
    EXPECT_EQ(model.roleNames().value(Qt::UserRole + 2), "flag");
    EXPECT_EQ(model.indexOf("a"), 0);
    EXPECT_EQ(model.indexOf("b"), -1);
    EXPECT_EQ(model.keyAt(0), "a");
    EXPECT_EQ(model.keyAt(1), "") << "past the end";
    EXPECT_EQ(model.keyAt(-1), "");
}

TEST(KeyedListModel, AnySequenceOfListsKeepsTheModelContract)
{
    // Random lists over a small alphabet (so keys come and go, move and repeat), each checked by
    // the tester and against the list shown.
    std::mt19937 random(7);
    const QStringList alphabet{"a", "b", "c", "d", "e", "f", "g"};
    KeyedListModel model({"key", "label"}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // One model lives through all rounds, so each list starts from the rows the last one left; the
    // fixed seed makes a failing round repeatable.
    for (int round = 0; round < 300; ++round) {
        QStringList next;
        const int size = int(random() % 8);
        for (int i = 0; i < size; ++i)
            next << alphabet[int(random() % alphabet.size())] + (random() % 3 == 0 ? "=x" : "");
        model.show(rows(next));
        ASSERT_EQ(shown(model), next) << round;
    }
    EXPECT_EQ(reset.size(), 0);
}

} // namespace
} // namespace velmora
