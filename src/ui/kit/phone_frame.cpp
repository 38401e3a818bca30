/*
 * Builds the phone's outline and screen paths at one fixed size and fills them as either the bezel
 * or the screen. PhoneFrameLayer picks between the two by its bezel flag, and its setters repaint
 * through the changed signal.
 */
#include "ui/kit/phone_frame.hpp"

#include <QPainter>

#include "ui/kit/continuous_corners.hpp"

namespace velmora {

namespace PhoneFrame {

QPainterPath body()
{
    return ContinuousCorners::path(QRectF(QPointF(0, 0), size), bodyRadius);
}

QPainterPath screen()
{
    return ContinuousCorners::path(QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset), screenRadius);
}

void paintBezel(QPainter& painter, const QColor& bodyColor, const QColor& rim)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bezel = body();
    bezel.addPath(screen());
    // The screen lies wholly within the body, so its points are enclosed twice and the odd-even
    // rule leaves them unfilled.
    bezel.setFillRule(Qt::OddEvenFill);
    painter.fillPath(bezel, bodyColor);
    if (rim.alpha() > 0) {
        // A pen one unit wide reaches half a unit to either side of its path, so the half-unit
        // inset keeps the rim inside the body; the radius shrinks by the same 0.5, to 29.5.
        const QRectF edge = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.strokePath(ContinuousCorners::path(edge, bodyRadius - 0.5), QPen(rim, 1));
    }
}

void paintScreen(QPainter& painter, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(screen(), color);
}

} // namespace PhoneFrame

PhoneFrameLayer::PhoneFrameLayer(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(PhoneFrame::size.width(), PhoneFrame::size.height());
    connect(this, &PhoneFrameLayer::changed, this, [this] { update(); });
}

void PhoneFrameLayer::setBezel(bool bezel)
{
    if (bezel == bezel_)
        return;
    bezel_ = bezel;
    emit changed();
}

void PhoneFrameLayer::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    emit changed();
}

void PhoneFrameLayer::setRim(const QColor& rim)
{
    if (rim == rim_)
        return;
    rim_ = rim;
    emit changed();
}

void PhoneFrameLayer::paint(QPainter* painter)
{
    if (bezel_)
        PhoneFrame::paintBezel(*painter, color_, rim_);
    else
        PhoneFrame::paintScreen(*painter, color_);
}

} // namespace velmora
