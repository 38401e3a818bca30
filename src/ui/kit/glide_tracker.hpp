#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/glide_frames.hpp"
#include "ui/kit/motion_curve.hpp"

namespace velmora {

// What an item sets to take part in the gliding hover of the GlideHover around it:
// `Glide.key: "name"`.
class GlideItem : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    // Attached to `item`, as its child.
    explicit GlideItem(QObject* item) : QObject(item) {}

    QString key() const { return key_.value_or(QString()); }
    const std::optional<QString>& keyIfSet() const { return key_; }
    void setKey(const QString& key);

signals:
    void keyChanged();

private:
    std::optional<QString> key_;
};

class Glide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Glide only attaches a key to an item: Glide.key")
    QML_ATTACHED(velmora::GlideItem)

public:
    static GlideItem* qmlAttachedProperties(QObject* object) { return new GlideItem(object); }
};

// The state behind GlideHover's one shared highlight: which item the pointer is over and that
// item's frame in the container. Items are the container's visible descendants with a Glide.key,
// in layout (tree) order, measured afresh on every pointer report.
//
// The highlight glides from item to item (its frame changes inside a spring transaction), fades
// in where it enters and fades out where it leaves; under Reduce Motion it jumps and shows and
// hides at once. When the hovered item moves, the frame follows at once (or within the
// transaction that moves it).
class GlideTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem* container READ container WRITE setContainer NOTIFY containerChanged)
    Q_PROPERTY(QList<QString> disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)
    Q_PROPERTY(QString hovered READ hoveredKey NOTIFY hoveredChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)

public:
    explicit GlideTracker(QObject* parent = nullptr);

    QQuickItem* container() const { return container_; }
    void setContainer(QQuickItem* container);
    const QStringList& disabled() const { return disabled_; }
    void setDisabled(const QStringList& disabled);
    const std::optional<QString>& hovered() const { return hovered_; }
    QString hoveredKey() const { return hovered_.value_or(QString()); }
    // The highlight is drawn: an item is hovered and its frame is known.
    bool shown() const { return shown_; }
    QRectF frame() const { return frame_; }

    // The frames of the items now, in layout order.
    ItemFrames frames() const;
    // How the highlight moves when the hovered item changes.
    static MotionCurve glideCurve();

    // The pointer is over the container at `p` (container coordinates).
    Q_INVOKABLE void hover(QPointF p);
    // The pointer left the container.
    Q_INVOKABLE void leave();

signals:
    void containerChanged();
    void disabledChanged();
    void hoveredChanged();
    void shownChanged();
    void frameChanged();

private:
    struct Scan {
        ItemFrames frames;
        // The item that defines each frame, in the same order.
        std::vector<QQuickItem*> items;

        QQuickItem* itemOf(const GlideFrame* frame) const
        {
            return frame ? items[size_t(frame - frames.data())] : nullptr;
        }
    };
    Scan scan() const;
    void setHovered(const std::optional<QString>& id, const Scan& now);
    // Follows the geometry of the item whose frame the highlight shows.
    void track(QQuickItem* item);
    void followTracked();
    void setFrame(const QRectF& frame);
    void setShown(bool shown);

    QPointer<QQuickItem> container_;
    QStringList disabled_;
    std::optional<QString> hovered_;
    bool shown_ = false;
    QRectF frame_;
    QPointer<QQuickItem> tracked_;
};

} // namespace velmora
