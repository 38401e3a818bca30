#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

namespace velmora::test {

// A transparent picture of `side` × `side` pixels at scale 1, painted by `paint`.
template <class Paint>
QImage picture(int side, Paint&& paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
    return image;
}

// The unpremultiplied colour of one pixel.
inline QColor at(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

// The largest difference of one channel between two colours, alpha included.
inline int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

} // namespace velmora::test
