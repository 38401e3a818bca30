#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class RowChunksModel;

// The rows of one chunk of a RowChunksModel, in the source's order and with its roles.
class RowChunk : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a RowChunksModel makes its chunks")

public:
    RowChunk(const RowChunksModel& owner, int slot, QObject* parent);

    // The chunk's rows were chosen anew.
    void refilter() { invalidateRowsFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    const RowChunksModel& owner_;
    int slot_;
};

// A long list's rows in chunks of about `chunkSize`, for a view that lays out hundreds of rows at
// once and relays a chunk as a whole: a row keeps its chunk for as long as it is listed; rows that
// come at the top join the top chunk until it is full, then start a new one; rows that come lower
// down join the chunk above them. So a new record changes the top chunk, and the bottom one when
// the oldest record goes, never the others.
// The chunks live in slots that are reused and never move; this model lists the slots with the
// roles "rows" (the slot's RowChunk, empty while no chunk holds it), "live" and "place" (the
// chunk's place from the top, -1 while the slot is free), and `order` names the live slots from the
// top down. One slot is kept free, so that a new chunk mostly takes a slot
// instead of adding one. A reset, a layout change or a move in the source chooses every chunk anew.
class RowChunksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int chunkSize READ chunkSize WRITE setChunkSize NOTIFY chunkSizeChanged)
    Q_PROPERTY(QList<int> order READ order NOTIFY orderChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RowChunksModel(QObject* parent = nullptr);
    ~RowChunksModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QAbstractItemModel* source() const { return source_; }
    void setSource(QAbstractItemModel* source);
    int chunkSize() const { return chunkSize_; }
    void setChunkSize(int size);
    const QList<int>& order() const { return order_; }
    int count() const { return int(slots_.size()); }

    // The slot whose chunk holds a source row; -1 for none.
    int slotOf(int sourceRow) const;
    RowChunk* chunk(int slot) const;

signals:
    void sourceChanged();
    void chunkSizeChanged();
    void orderChanged();
    void countChanged();

private:
    struct Slot {
        RowChunk* rows = nullptr;
        int size = 0;
    };

    void inserted(int first, int last);
    void removed(int first, int last);
    // Every row's chunk chosen again from the top.
    void recut();
    // The chunks take their rows again.
    void refilter();
    void addSlot();
    void keepOneFree();
    void updateOrder();

    QPointer<QAbstractItemModel> source_;
    int chunkSize_ = 20;  // about the rows of a screen, which the page shows first
    std::vector<int> slotOfRow_;  // one for each source row
    std::vector<Slot> slots_;
    QList<int> order_;
};

} // namespace velmora
