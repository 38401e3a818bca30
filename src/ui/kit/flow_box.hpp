#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Places its visible children with FlowLayout, each at its implicit size. Its implicit width is
// one line of them; its implicit height is what its current width needs, so a width set from
// outside (a layout) wraps the lines. Its baseline is its first child's.
class FlowBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowBox(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);
    QList<QQuickItem*> placed() const;

    qreal spacing_ = 0;
};

} // namespace velmora
