#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/pages/activity_list_model.hpp"

namespace velmora {
namespace {

ActivityRecord record(const char* id, const char* question, const char* outcome = "answered")
{
    ActivityRecord r;
    r.id = id;
    r.at = 1.7e12;
    r.label = "Ask velmora";
    r.question = question;
    r.outcome = outcome;
    return r;
}

QVariant at(const ActivityListModel& list, int row, const char* role)
{
    return list.data(list.index(row), list.roleNames().key(role, -1));
}

// A list that mostly repeats the last one changes only where a record did: a record that changed
// under its id shows its new fields (in the row and by record()), the others tell of no change.
TEST(ActivityList, ARepeatedListChangesOnlyWhereARecordDid)
{
    ActivityListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.show({record("00000000000000a2", "Two"), record("00000000000000a1", "One")});
    ASSERT_EQ(list.rowCount(), 2);

    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    list.show({record("00000000000000a2", "Two"), record("00000000000000a1", "One")});
    EXPECT_TRUE(changed.isEmpty());

    list.show({record("00000000000000a3", "Three"), record("00000000000000a2", "Two", "refused"),
               record("00000000000000a1", "One")});
    ASSERT_EQ(list.rowCount(), 3);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(at(list, 1, "outcome").toString(), "refused");
    ASSERT_NE(list.record("00000000000000a2"), nullptr);
    EXPECT_EQ(list.record("00000000000000a2")->outcome, "refused");
    EXPECT_EQ(at(list, 0, "question").toString(), "Three");

    list.show({});
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.record("00000000000000a1"), nullptr);
}

} // namespace
} // namespace velmora
