/*
 * Draws a module image as a white card with black cells and an optional outline. The setters store
 * a value and signal its change; paintPicture later reads the stored image and edge colour, lays
 * down the card and leaves the cells to paintModules.
 */
#include "ui/kit/qr_picture.hpp"

#include <cmath>

#include <QPainter>

#include "ui/kit/continuous_corners.hpp"

namespace velmora {

QrPicture::QrPicture(QQuickItem* parent) : PictureItem(parent) {}

void QrPicture::setModules(const QImage& modules)
{
    // QImage compares contents, so an equal image in another buffer causes no signal or repaint.
    if (modules == modules_)
        return;
    modules_ = modules;
    emit modulesChanged();
    update();
}

void QrPicture::setModulesValue(const QVariant& modules)
{
    // A variant that does not convert gives a null image, which paintPicture skips.
    setModules(modules.value<QImage>());
}

void QrPicture::setEdge(const QColor& edge)
{
    if (change(edge_, edge))
        emit edgeChanged();
}

void QrPicture::paintModules(QPainter& painter, const QImage& modules, const QRectF& square)
{
    if (modules.isNull() || square.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    const QImage grey = modules.convertToFormat(QImage::Format_Grayscale8);
    // The width also counts the rows, so the image must be square.
    const int n = grey.width();
    // Rounding edges rather than widths leaves no gaps: 3 modules across 100 have edges at 0, 33,
    // 67 and 100.
    const auto edgeX = [&](int i) { return square.left() + std::round(i * square.width() / n); };
    const auto edgeY = [&](int i) { return square.top() + std::round(i * square.height() / n); };
    for (int y = 0; y < n; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < n; ++x) {
            if (row[x] < 128)
                painter.fillRect(QRectF(edgeX(x), edgeY(y), edgeX(x + 1) - edgeX(x), edgeY(y + 1) - edgeY(y)),
                                 Qt::black);
        }
    }
    painter.restore();
}

void QrPicture::paintPicture(QPainter& painter, qreal size)
{
    if (modules_.isNull())
        return;
    const QRectF card(0, 0, size, size);
    painter.fillPath(ContinuousCorners::path(card, radius), Qt::white);
    paintModules(painter, modules_, card.adjusted(margin, margin, -margin, -margin));
    if (edge_.alpha() > 0) {
        painter.setPen(QPen(edge_, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the half-unit inset keeps the line within the card,
        // with the radius reduced to 17.5 to match.
        painter.drawPath(ContinuousCorners::path(card.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
}

} // namespace velmora
