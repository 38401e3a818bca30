#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/picture_item.hpp"

namespace velmora {

// A QR code on a white card: the card (continuous corners of radius 18, a hairline of `edge`
// inside its border) is `size` wide and the code fills it but for a white margin of 12. The
// modules (one pixel each, dark below mid-grey) are drawn with hard edges. No modules: no card.
class QrPicture : public velmora::PictureItem {
    Q_OBJECT
    QML_ELEMENT

    // A QImage (QML has no image type); anything else draws nothing.
    Q_PROPERTY(QVariant modules READ modulesValue WRITE setModulesValue NOTIFY modulesChanged)
    Q_PROPERTY(QColor edge READ edge WRITE setEdge NOTIFY edgeChanged)

public:
    static constexpr double margin = 12;
    static constexpr double radius = 18;

    explicit QrPicture(QQuickItem* parent = nullptr);

    QImage modules() const { return modules_; }
    void setModules(const QImage& modules);
    QVariant modulesValue() const { return QVariant::fromValue(modules_); }
    void setModulesValue(const QVariant& modules);
    QColor edge() const { return edge_; }
    void setEdge(const QColor& edge);

    // Paints the modules black on white into `square` without smoothing; each module's edges
    // fall on rounded positions, so neighbours share an edge.
    static void paintModules(QPainter& painter, const QImage& modules, const QRectF& square);

signals:
    void modulesChanged();
    void edgeChanged();

protected:
    void paintPicture(QPainter& painter, qreal size) override;

private:
    QImage modules_;
    QColor edge_;
};

} // namespace velmora
