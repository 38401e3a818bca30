/*
 * Finds the keyed item under the pointer by walking the container's item tree, and turns a change
 * of item into a frame and a shown flag for the highlight. hover() and leave() report through
 * setHovered(), which animates the change; track() then listens to the hovered item's geometry so
 * that followTracked() can rescan and move the frame with it. No scan is kept between calls,
 * because items may move or go in the meantime.
 */
#include "ui/kit/glide_tracker.hpp"

#include "ui/kit/motion.hpp"

namespace velmora {

void GlideItem::setKey(const QString& key)
{
    if (key_ == key)
        return;
    key_ = key;
    emit keyChanged();
}

GlideTracker::GlideTracker(QObject* parent) : QObject(parent) {}

void GlideTracker::setContainer(QQuickItem* container)
{
    if (container == container_)
        return;
    container_ = container;
    emit containerChanged();
    // A key hovered in the old container means nothing in the new one, so it is let go and the
    // highlight hides.
    setHovered(std::nullopt, scan());
}

void GlideTracker::setDisabled(const QStringList& disabled)
{
    if (disabled == disabled_)
        return;
    disabled_ = disabled;
    emit disabledChanged();
}

MotionCurve GlideTracker::glideCurve()
{
    Motion* motion = Motion::instance();
    return motion->reduce() ? motion->none() : motion->spring(0.16, 0.85);
}

GlideTracker::Scan GlideTracker::scan() const
{
    Scan out;
    if (!container_)
        return out;
    // Depth first, children in their stacking order: the layout order of a column, a row or a flow.
    std::vector<QQuickItem*> stack;
    const QList<QQuickItem*> top = container_->childItems();
    // Pushed in reverse, so that taking from the back visits the first child first.
    stack.assign(top.rbegin(), top.rend());
    while (!stack.empty()) {
        QQuickItem* item = stack.back();
        stack.pop_back();
        // Its children are not pushed either, so the whole subtree drops out.
        if (!item->isVisible())
            continue;
        // The attached object is a child of its item (without making one where none is).
        const auto* glide = item->findChild<GlideItem*>(QString(), Qt::FindDirectChildrenOnly);
        if (glide && glide->keyIfSet()) {
            const QRectF rect = item->mapRectToItem(container_, QRectF(0, 0, item->width(), item->height()));
            const QString& id = *glide->keyIfSet();
            // The frame's index is worked out before merge() erases that frame. Removing the same
            // index from items keeps the two lists parallel, which itemOf() relies on.
            if (const GlideFrame* earlier = GlideFrames::find(out.frames, id))
                out.items.erase(out.items.begin() + (earlier - out.frames.data()));
            GlideFrames::merge(out.frames, {id, rect});
            out.items.push_back(item);
        }
        const QList<QQuickItem*> children = item->childItems();
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

ItemFrames GlideTracker::frames() const
{
    return scan().frames;
}

void GlideTracker::hover(QPointF p)
{
    const Scan now = scan();
    const std::optional<QString> id = GlideFrames::hit(now.frames, disabled_, p);
    // Movement within the hovered item changes nothing.
    if (id != hovered_)
        setHovered(id, now);
}

void GlideTracker::leave()
{
    if (hovered_)
        setHovered(std::nullopt, {});
}

void GlideTracker::setHovered(const std::optional<QString>& id, const Scan& now)
{
    if (id == hovered_)
        return;
    hovered_ = id;
    emit hoveredChanged();
    const GlideFrame* frame = id ? GlideFrames::find(now.frames, *id) : nullptr;
    const std::optional<QRectF> rect = frame ? std::optional(frame->rect) : std::nullopt;
    track(now.itemOf(frame));
    // Coming from nowhere the highlight appears where it enters, not sliding from where it was.
    if (!shown_ && rect)
        setFrame(*rect);
    // Without a rect the frame keeps its last value, so the highlight fades out in place.
    Motion::instance()->animate(glideCurve(), [&] {
        if (rect)
            setFrame(*rect);
        setShown(rect.has_value());
    });
}

void GlideTracker::track(QQuickItem* item)
{
    // followTracked() passes the same item again on each move; without this disconnect its
    // connections would pile up and each move would trigger more and more scans.
    if (tracked_)
        disconnect(tracked_, nullptr, this, nullptr);
    tracked_ = item;
    if (!item)
        return;
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged})
        connect(item, signal, this, &GlideTracker::followTracked);
    connect(item, &QObject::destroyed, this, &GlideTracker::followTracked);
}

void GlideTracker::followTracked()
{
    // Measured again in full: the item may have gone, or another now defines the frame.
    const Scan now = scan();
    const ItemFrames& frames = now.frames;
    const GlideFrame* frame = hovered_ ? GlideFrames::find(frames, *hovered_) : nullptr;
    track(now.itemOf(frame));
    if (frame)
        setFrame(frame->rect);
    else
        setShown(false);
}

void GlideTracker::setFrame(const QRectF& frame)
{
    if (frame == frame_)
        return;
    frame_ = frame;
    emit frameChanged();
}

void GlideTracker::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

} // namespace velmora
