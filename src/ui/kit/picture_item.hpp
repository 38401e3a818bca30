#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// A painted picture of `size` × `size` (times extent(): its implicit size), centred in the item;
// the subclasses say what to paint. Painting goes through QPainter on an image, so it looks the same on every scene-graph
// backend, offscreen included.
class PictureItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)

public:
    explicit PictureItem(QQuickItem* parent = nullptr);

    qreal size() const { return size_; }
    void setSize(qreal size);

    void paint(QPainter* painter) override;

signals:
    void sizeChanged();

protected:
    // Paints the square (0, 0, size × extent(), size × extent()).
    virtual void paintPicture(QPainter& painter, qreal size) = 0;
    // How many times `size` the picture is wide (a picture may reach beyond the thing it shows).
    virtual qreal extent() const { return 1; }
    // Sets a field and schedules a repaint; false when it held the value already.
    template <class T>
    bool change(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        update();
        return true;
    }

private:
    qreal size_ = 0;
};

} // namespace velmora
