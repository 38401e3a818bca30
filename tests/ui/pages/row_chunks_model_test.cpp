#include <map>
#include <memory>
#include <vector>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/pages/keyed_list_model.hpp"
#include "ui/pages/row_chunks_model.hpp"

namespace velmora {
namespace {

// A list of numbered records shown newest first, as the activity list is.
struct Records {
    KeyedListModel list{{"key"}, nullptr};
    RowChunksModel chunks;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    int newest = 0;
    std::vector<int> shown;  // newest first

    // The list is full before the chunks see it, as a page finds it.
    explicit Records(int count, int size = 20)
    {
        show(count);
        chunks.setChunkSize(size);
        chunks.setSource(&list);
        watch();
    }

    // Every model under the tester, the chunks included (new slots are watched as they come).
    void watch()
    {
        using Tester = QAbstractItemModelTester;
        testers.clear();
        testers.push_back(std::make_unique<Tester>(&chunks, Tester::FailureReportingMode::Fatal));
        for (int s = 0; s < chunks.count(); ++s)
            testers.push_back(std::make_unique<Tester>(chunks.chunk(s), Tester::FailureReportingMode::Fatal));
    }

    // `count` new records at the top, keeping at most `limit`.
    void show(int count, int limit = 1000)
    {
        for (int i = 0; i < count; ++i)
            shown.insert(shown.begin(), ++newest);
        if (int(shown.size()) > limit)
            shown.resize(std::size_t(limit));
        publish();
    }

    void publish()
    {
        QList<KeyedListModel::Row> rows;
        for (int n : shown)
            rows.push_back({QString::number(n), {QString::number(n)}});
        list.show(rows);
    }

    QStringList keys(const QAbstractItemModel& model) const
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i, 0), Qt::UserRole).toString();
        return out;
    }

    // The chunks in their order, one after the other, are the list.
    QStringList stacked() const
    {
        QStringList out;
        for (int slot : chunks.order())
            out << keys(*chunks.chunk(slot));
        return out;
    }

    std::map<QString, int> slotOfKey() const
    {
        std::map<QString, int> out;
        for (int slot : chunks.order())
            for (const QString& key : keys(*chunks.chunk(slot)))
                out[key] = slot;
        return out;
    }

    bool live(int slot) const { return chunks.data(chunks.index(slot), Qt::UserRole + 2).toBool(); }
    int place(int slot) const { return chunks.data(chunks.index(slot), Qt::UserRole + 3).toInt(); }
};

TEST(RowChunks, AListIsCutIntoChunksFromTheTopWithASlotToSpare)
{
    Records r(45);
    EXPECT_EQ(r.chunks.order(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(r.chunks.count(), 4);
    EXPECT_EQ(r.chunks.chunk(0)->rowCount(), 20);
    EXPECT_EQ(r.chunks.chunk(2)->rowCount(), 5);
    EXPECT_TRUE(r.live(2));
    EXPECT_FALSE(r.live(3));
    EXPECT_EQ(r.place(2), 2);
    EXPECT_EQ(r.place(3), -1);
    EXPECT_EQ(r.stacked(), r.keys(r.list));
    EXPECT_EQ(r.chunks.data(r.chunks.index(0), Qt::UserRole + 1).value<RowChunk*>(), r.chunks.chunk(0));
}

TEST(RowChunks, ANewRecordChangesTheTopChunkOnly)
{
    Records r(45);
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (int s = 0; s < r.chunks.count(); ++s)
        changes.push_back(std::make_unique<QSignalSpy>(r.chunks.chunk(s), &QAbstractItemModel::rowsInserted));
    QSignalSpy slotsAdded(&r.chunks, &QAbstractItemModel::rowsInserted);

    // The top chunk is full: the record starts a chunk of its own in the spare slot.
    r.show(1);
    EXPECT_EQ(r.chunks.order(), (QList<int>{3, 0, 1, 2}));
    EXPECT_EQ(r.stacked(), r.keys(r.list));
    EXPECT_EQ(r.place(3), 0);
    EXPECT_EQ(r.place(0), 1);
    EXPECT_EQ(changes[3]->size(), 1);
    for (int s : {0, 1, 2})
        EXPECT_EQ(changes[std::size_t(s)]->size(), 0) << s;
    EXPECT_EQ(slotsAdded.size(), 0);

    // The next ones join it.
    r.show(2);
    EXPECT_EQ(r.chunks.chunk(3)->rowCount(), 3);
    EXPECT_EQ(changes[3]->size(), 2);
    for (int s : {0, 1, 2})
        EXPECT_EQ(changes[std::size_t(s)]->size(), 0) << s;
    EXPECT_EQ(r.stacked(), r.keys(r.list));
}

// As the activity list runs: each refresh brings a record and drops the oldest of the 200. The
// slots stay as they are, no row changes its chunk while it is listed, and each refresh changes at
// most the top chunk and the one that loses the oldest.
TEST(RowChunks, AFullListKeepsItsSlotsAndEveryRowItsChunk)
{
    Records r(200);
    const int slotCount = r.chunks.count();
    std::map<QString, int> before = r.slotOfKey();
    for (int step = 0; step < 300; ++step) {
        std::vector<std::unique_ptr<QSignalSpy>> inserted, removed;
        for (int s = 0; s < r.chunks.count(); ++s) {
            inserted.push_back(std::make_unique<QSignalSpy>(r.chunks.chunk(s), &QAbstractItemModel::rowsInserted));
            removed.push_back(std::make_unique<QSignalSpy>(r.chunks.chunk(s), &QAbstractItemModel::rowsRemoved));
        }
        r.show(1, 200);
        ASSERT_EQ(r.stacked(), r.keys(r.list)) << step;
        ASSERT_EQ(r.chunks.count(), slotCount) << step;
        const std::map<QString, int> after = r.slotOfKey();
        for (const auto& [key, slot] : after)
            if (before.contains(key))
                ASSERT_EQ(before.at(key), slot) << "row " << key.toStdString() << " at step " << step;
        int touched = 0;
        for (std::size_t s = 0; s < inserted.size(); ++s)
            touched += !inserted[s]->isEmpty() || !removed[s]->isEmpty();
        ASSERT_LE(touched, 2) << step;
        before = after;
    }
}

TEST(RowChunks, ARowLowerDownJoinsTheChunkAboveIt)
{
    Records r(30, 10);
    r.shown.insert(r.shown.begin() + 15, 1000);
    r.publish();
    EXPECT_EQ(r.stacked(), r.keys(r.list));
    EXPECT_EQ(r.slotOfKey().at("1000"), r.slotOfKey().at(QString::number(r.shown[14])));
    EXPECT_EQ(r.chunks.chunk(1)->rowCount(), 11);
}

TEST(RowChunks, ManyRecordsAtOnceFillTheTopChunkThenStartNewOnes)
{
    Records r(15);
    r.show(30);
    EXPECT_EQ(r.stacked(), r.keys(r.list));
    // Five join the top chunk, the next twenty a chunk of their own, the newest five another.
    const QList<int> order = r.chunks.order();
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(r.chunks.chunk(order[0])->rowCount(), 5);
    EXPECT_EQ(r.chunks.chunk(order[1])->rowCount(), 20);
    EXPECT_EQ(r.chunks.chunk(order[2])->rowCount(), 20);
}

TEST(RowChunks, EmptiedAndReorderedListsAreCutAnew)
{
    Records r(45);
    r.shown.clear();
    r.publish();
    EXPECT_TRUE(r.chunks.order().isEmpty());
    for (int s = 0; s < r.chunks.count(); ++s)
        EXPECT_FALSE(r.live(s)) << s;
    r.show(3);
    EXPECT_EQ(r.stacked(), r.keys(r.list));

    // A move in the list: the chunks are chosen again and still stack up to it.
    r.show(40);
    std::swap(r.shown[2], r.shown[30]);
    r.publish();
    QCoreApplication::processEvents();  // the order follows once the move is over
    EXPECT_EQ(r.stacked(), r.keys(r.list));
    EXPECT_EQ(r.chunks.chunk(r.chunks.order().front())->rowCount(), 20);

    // Without a source, nothing.
    r.chunks.setSource(nullptr);
    EXPECT_TRUE(r.chunks.order().isEmpty());
}

} // namespace
} // namespace velmora
