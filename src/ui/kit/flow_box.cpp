/*
 * Turns changes that can move a line break into polish requests and does the measuring and placing
 * in updatePolish(), which Qt Quick calls before it renders the next frame. Several changes before
 * that frame therefore cost one layout. FlowLayout does the line-breaking arithmetic; this item
 * feeds it the children's implicit sizes and applies the positions it returns.
 */
#include "ui/kit/flow_box.hpp"

#include "ui/kit/flow_layout.hpp"

namespace velmora {

FlowBox::FlowBox(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void FlowBox::setSpacing(qreal spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    emit spacingChanged();
    polish();
}

void FlowBox::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops the connections watch() made, so a child that moves to another parent no longer
        // requests layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    } else if (change == ItemVisibleHasChanged) {
        polish();
    }
}

void FlowBox::watch(QQuickItem* child)
{
    for (auto signal : {&QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged, &QQuickItem::visibleChanged})
        connect(child, signal, this, &QQuickItem::polish);
    connect(child, &QQuickItem::baselineOffsetChanged, this, &QQuickItem::polish);
}

void FlowBox::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The height plays no part in where lines break, and updatePolish() may itself change it
    // through the implicit height, so a new height alone requests no layout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

QList<QQuickItem*> FlowBox::placed() const
{
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A Repeater sits among the items it makes but takes no place.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items << child;
    }
    return items;
}

void FlowBox::updatePolish()
{
    // Hidden, every child reads as hidden too: keep the layout it had.
    if (!isVisible())
        return;
    const QList<QQuickItem*> items = placed();
    std::vector<QSizeF> ideal;
    ideal.reserve(items.size());
    for (const QQuickItem* item : items)
        ideal.emplace_back(item->implicitWidth(), item->implicitHeight());

    setImplicitWidth(FlowLayout::fit(ideal, spacing_, std::nullopt).width());
    // Setting the implicit width may have given this item its width.
    setImplicitHeight(FlowLayout::fit(ideal, spacing_, width()).height());
    const std::vector<QPointF> at = FlowLayout::place(ideal, spacing_, QRectF(0, 0, width(), height()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(at[size_t(i)]);
        // watch() listens to implicit sizes, not actual ones, so this does not by itself request
        // another layout.
        items[i]->setSize(ideal[size_t(i)]);
    }
    setBaselineOffset(items.isEmpty() ? 0 : items.front()->y() + items.front()->baselineOffset());
}

} // namespace velmora
