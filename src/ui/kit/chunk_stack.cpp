/*
 * Places children vertically by a slot number that each carries in an attached object. Changes of
 * order, spacing, children, heights, visibility or slots just request a polish, so several of them
 * before the next frame cost one layout pass. That pass recomputes the positions from the top and
 * writes only y and the stack's implicit height, leaving x and widths to others.
 */
#include "ui/kit/chunk_stack.hpp"

#include <QHash>

namespace velmora {

void ChunkStackAttached::setSlot(int slot)
{
    if (slot == slot_)
        return;
    slot_ = slot;
    emit slotChanged();
}

ChunkStack::ChunkStack(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

ChunkStackAttached* ChunkStack::qmlAttachedProperties(QObject* object)
{
    // Parented to the child, so it is deleted with it; the QML engine remembers it and hands the
    // same one out on later lookups.
    return new ChunkStackAttached(object);
}

void ChunkStack::setOrder(const QList<int>& order)
{
    if (order == order_)
        return;
    order_ = order;
    emit orderChanged();
    polish();
}

void ChunkStack::setSpacing(qreal spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    emit spacingChanged();
    polish();
}

void ChunkStack::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops all of the child's connections to this stack; otherwise a child moved to another
        // parent would go on requesting layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        if (auto* attached = qobject_cast<ChunkStackAttached*>(qmlAttachedPropertiesObject<ChunkStack>(data.item, false)))
            disconnect(attached, nullptr, this, nullptr);
        polish();
    }
}

void ChunkStack::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    // The attached object is made with the child's first mention of ChunkStack.slot.
    if (auto* attached = qobject_cast<ChunkStackAttached*>(qmlAttachedPropertiesObject<ChunkStack>(child, true)))
        connect(attached, &ChunkStackAttached::slotChanged, this, &QQuickItem::polish);
}

void ChunkStack::updatePolish()
{
    QHash<int, QQuickItem*> bySlot;
    for (QQuickItem* child : childItems()) {
        // Looks up without creating. A child that never named a slot still has -1 and is left out
        // below; if two name the same slot, the later one in the child list replaces the earlier.
        const auto* attached = qobject_cast<ChunkStackAttached*>(qmlAttachedPropertiesObject<ChunkStack>(child, false));
        if (attached && attached->slot() >= 0)
            bySlot.insert(attached->slot(), child);
    }
    qreal y = 0;
    bool any = false;
    for (const int slot : order_) {
        // Gives null for a slot that no child has, so the order may list slots before their
        // children exist.
        QQuickItem* item = bySlot.value(slot);
        if (!item || !item->isVisible() || item->height() <= 0)
            continue;
        // The gap goes in front of an item, and not the first, so skipped ones leave no double
        // gap: heights 20, hidden and 30 with spacing 8 give y = 0 and 28 and a total of 58.
        if (any)
            y += spacing_;
        item->setY(y);
        y += item->height();
        any = true;
    }
    setImplicitHeight(y);
}

} // namespace velmora
