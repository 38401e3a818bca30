/*
 * Keeps a square picture's implicit size in step with its size and centres the square before the
 * subclass paints it.
 */
#include "ui/kit/picture_item.hpp"

#include <QPainter>

namespace velmora {

PictureItem::PictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PictureItem::setSize(qreal size)
{
    if (size_ == size)
        return;
    size_ = size;
    setImplicitSize(size * extent(), size * extent());
    emit sizeChanged();
    update();
}

void PictureItem::paint(QPainter* painter)
{
    if (!(size_ > 0))
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal side = size_ * extent();
    // In an item 40 wide, size 10 with extent 2 shifts by (40 - 20) / 2 = 10.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    paintPicture(*painter, size_);
}

} // namespace velmora
