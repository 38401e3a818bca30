#include "ui/pages/row_chunks_model.hpp"

#include <algorithm>

namespace velmora {

namespace {

enum Role { rowsRole = Qt::UserRole + 1, liveRole, placeRole };

} // namespace

RowChunk::RowChunk(const RowChunksModel& owner, int slot, QObject* parent)
    : QSortFilterProxyModel(parent), owner_(owner), slot_(slot)
{
    // A row's chunk never follows its data.
    setDynamicSortFilter(false);
}

bool RowChunk::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return !sourceParent.isValid() && owner_.slotOf(sourceRow) == slot_;
}

RowChunksModel::RowChunksModel(QObject* parent) : QAbstractListModel(parent) {}

RowChunksModel::~RowChunksModel()
{
    // The chunks ask this model for their rows: they go while it can still answer.
    for (const Slot& slot : slots_)
        delete slot.rows;
}

int RowChunksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RowChunksModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Slot& slot = slots_[std::size_t(index.row())];
    switch (role) {
    case rowsRole:
        return QVariant::fromValue(slot.rows);
    case liveRole:
        return order_.contains(index.row());
    case placeRole:
        return int(order_.indexOf(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> RowChunksModel::roleNames() const
{
    return {{rowsRole, "rows"}, {liveRole, "live"}, {placeRole, "place"}};
}

int RowChunksModel::slotOf(int sourceRow) const
{
    return sourceRow >= 0 && std::size_t(sourceRow) < slotOfRow_.size() ? slotOfRow_[std::size_t(sourceRow)] : -1;
}

RowChunk* RowChunksModel::chunk(int slot) const
{
    return slot >= 0 && std::size_t(slot) < slots_.size() ? slots_[std::size_t(slot)].rows : nullptr;
}

void RowChunksModel::setSource(QAbstractItemModel* source)
{
    if (source == source_)
        return;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    // Connected before the chunks are: a new row has its chunk when they look at it.
    if (source_) {
        connect(source_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                inserted(first, last);
        });
        connect(source_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                removed(first, last);
        });
        // After a move, a new layout or a reset the chunks filter their rows again by themselves.
        connect(source_, &QAbstractItemModel::rowsMoved, this, &RowChunksModel::recut);
        connect(source_, &QAbstractItemModel::layoutChanged, this, &RowChunksModel::recut);
        connect(source_, &QAbstractItemModel::modelReset, this, &RowChunksModel::recut);
    }
    for (const Slot& slot : slots_)
        slot.rows->setSourceModel(source_);
    recut();
    refilter();
    emit sourceChanged();
}

void RowChunksModel::setChunkSize(int size)
{
    size = std::max(1, size);
    if (size == chunkSize_)
        return;
    chunkSize_ = size;
    recut();
    refilter();
    emit chunkSizeChanged();
}

void RowChunksModel::inserted(int first, int last)
{
    const int n = last - first + 1;
    std::vector<int> chosen(std::size_t(n), -1);
    int added = 0;  // slots to add after the existing ones
    std::vector<int> sizes;
    for (const Slot& slot : slots_)
        sizes.push_back(slot.size);
    const auto take = [&](int slot) {
        if (std::size_t(slot) >= sizes.size())
            sizes.resize(std::size_t(slot) + 1, 0);
        ++sizes[std::size_t(slot)];
        return slot;
    };
    const auto fresh = [&] {
        for (std::size_t s = 0; s < slots_.size(); ++s)
            if (sizes[s] == 0)
                return int(s);
        return int(slots_.size()) + added++;
    };
    if (first > 0) {
        // Lower down: with the row above.
        for (int& slot : chosen)
            slot = take(slotOfRow_[std::size_t(first - 1)]);
    } else {
        // At the top: the top chunk while it has room, then new chunks above it.
        int top = slotOfRow_.empty() ? -1 : slotOfRow_.front();
        for (int k = n - 1; k >= 0; --k) {
            if (top < 0 || sizes[std::size_t(top)] >= chunkSize_)
                top = fresh();
            chosen[std::size_t(k)] = take(top);
        }
    }
    slotOfRow_.insert(slotOfRow_.begin() + first, chosen.begin(), chosen.end());
    // The chunks in the slots there already take their new rows from the source's own signal;
    // a slot added now reads its rows when first asked.
    for (int i = 0; i < added; ++i)
        addSlot();
    for (std::size_t s = 0; s < slots_.size(); ++s)
        slots_[s].size = sizes[s];
    updateOrder();
}

void RowChunksModel::removed(int first, int last)
{
    for (int row = first; row <= last; ++row)
        --slots_[std::size_t(slotOfRow_[std::size_t(row)])].size;
    slotOfRow_.erase(slotOfRow_.begin() + first, slotOfRow_.begin() + last + 1);
    updateOrder();
}

void RowChunksModel::recut()
{
    const int n = source_ ? source_->rowCount() : 0;
    slotOfRow_.resize(std::size_t(n));
    for (int row = 0; row < n; ++row)
        slotOfRow_[std::size_t(row)] = row / chunkSize_;
    const int chunks = (n + chunkSize_ - 1) / chunkSize_;
    for (auto& slot : slots_)
        slot.size = 0;
    while (count() < chunks)
        addSlot();
    for (int row = 0; row < n; ++row)
        ++slots_[std::size_t(slotOfRow_[std::size_t(row)])].size;
    keepOneFree();
    // Inside a change of the source the chunks are still catching up: they are told once it is over.
    QMetaObject::invokeMethod(this, &RowChunksModel::updateOrder, Qt::QueuedConnection);
}

void RowChunksModel::refilter()
{
    for (const Slot& slot : slots_)
        slot.rows->refilter();
    updateOrder();
}

void RowChunksModel::addSlot()
{
    const int at = count();
    beginInsertRows({}, at, at);
    auto* rows = new RowChunk(*this, at, this);
    rows->setSourceModel(source_);
    slots_.push_back({rows, 0});
    endInsertRows();
    emit countChanged();
}

void RowChunksModel::keepOneFree()
{
    const bool free = std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.size == 0; });
    if (!free)
        addSlot();
}

void RowChunksModel::updateOrder()
{
    QList<int> order;
    for (const int slot : slotOfRow_)
        if (order.isEmpty() || order.back() != slot)
            order.push_back(slot);
    if (order == order_)
        return;
    const QList<int> before = order_;
    order_ = order;
    for (int s = 0; s < count(); ++s) {
        const qsizetype was = before.indexOf(s);
        const qsizetype now = order_.indexOf(s);
        if (was == now)
            continue;
        // A slot is live while it has a place.
        const QModelIndex at = index(s);
        emit dataChanged(at, at, (was < 0) == (now < 0) ? QList<int>{placeRole} : QList<int>{liveRole, placeRole});
    }
    emit orderChanged();
}

} // namespace velmora
