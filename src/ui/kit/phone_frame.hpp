#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace velmora {

// The drawing of an iPhone the phone guide plays on: a 156 × 316 body with continuous corners of
// 30 around a 146 × 306 screen with corners of 25. The screen's rounded corners are painted, not
// clipped: the bezel is the body with the screen cut out, drawn over the screen's content (the
// software renderer clips to rectangles only).
namespace PhoneFrame {

inline constexpr QSizeF size{156, 316};
inline constexpr double inset = 5;
inline constexpr double bodyRadius = 30;
inline constexpr double screenRadius = 25;

QPainterPath body();
QPainterPath screen();
// The body less the screen in `body`, with a rim of `rim` one unit wide along the inside of its edge.
void paintBezel(QPainter& painter, const QColor& body, const QColor& rim);
void paintScreen(QPainter& painter, const QColor& color);

} // namespace PhoneFrame

// One layer of the frame, filling the frame: the screen's background under the content, or the
// bezel over it. `PhoneFrameLayer { anchors.fill: parent; bezel: true; color; rim }`.
class PhoneFrameLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool bezel READ bezel WRITE setBezel NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The bezel's rim along the body's edge.
    Q_PROPERTY(QColor rim READ rim WRITE setRim NOTIFY changed)

public:
    explicit PhoneFrameLayer(QQuickItem* parent = nullptr);

    bool bezel() const { return bezel_; }
    void setBezel(bool bezel);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor rim() const { return rim_; }
    void setRim(const QColor& rim);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    bool bezel_ = false;
    QColor color_;
    QColor rim_ = Qt::transparent;
};

} // namespace velmora
