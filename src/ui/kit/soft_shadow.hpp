#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The blurred shadow of a rounded rectangle, painted in software. It draws beyond the shape by
// `spread` on every side, so it is placed around the shape it belongs to:
//     SoftShadow { anchors.fill: tile; anchors.margins: -spread; radius: 14; blur: 6; offsetY: 3 }
// `blur` is the shadow's radius as the Parts give it (a Gaussian of half that deviation).
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY changed)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal spread READ spread NOTIFY changed)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    qreal radius() const { return radius_; }
    qreal blur() const { return blur_; }
    qreal offsetX() const { return offsetX_; }
    qreal offsetY() const { return offsetY_; }
    QColor color() const { return color_; }
    qreal spread() const;
    void setRadius(qreal v);
    void setBlur(qreal v);
    void setOffsetX(qreal v);
    void setOffsetY(qreal v);
    void setColor(const QColor& v);

    void paint(QPainter* painter) override;

    // The shadow of a `shape`-sized rounded rectangle in an image `spread` larger on every side,
    // at `scale` device pixels a point.
    static QImage render(QSizeF shape, qreal radius, qreal blur, QPointF offset, const QColor& color,
                         qreal spread, qreal scale);

signals:
    void changed();

private:
    void set(qreal& field, qreal value);

    qreal radius_ = 0, blur_ = 0, offsetX_ = 0, offsetY_ = 0;
    QColor color_ = QColor(0, 0, 0, 64);
    QImage cache_;
    QString cacheKey_;
};

} // namespace velmora
