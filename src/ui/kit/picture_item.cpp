#include "ui/kit/picture_item.hpp"

#include <QPainter>

namespace velmora {

PictureItem::PictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PictureItem::setSize(qreal size)
{
    if (size_ == size)
        return;
    size_ = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void PictureItem::paint(QPainter* painter)
{
    if (!(size_ > 0))
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - size_) / 2, (height() - size_) / 2);
    paintPicture(*painter, size_);
}

} // namespace velmora
