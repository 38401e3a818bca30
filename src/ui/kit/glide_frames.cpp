#include "ui/kit/glide_frames.hpp"

#include <algorithm>

namespace velmora::GlideFrames {

void merge(ItemFrames& frames, GlideFrame frame)
{
    std::erase_if(frames, [&](const GlideFrame& f) { return f.id == frame.id; });
    frames.push_back(std::move(frame));
}

const GlideFrame* find(const ItemFrames& frames, const QString& id)
{
    const auto it = std::find_if(frames.begin(), frames.end(), [&](const GlideFrame& f) { return f.id == id; });
    return it == frames.end() ? nullptr : &*it;
}

std::optional<QString> hit(const ItemFrames& frames, const QStringList& disabled, QPointF p)
{
    for (const GlideFrame& f : frames) {
        const QRectF& r = f.rect;
        // Half-open, as a point on the shared edge of two touching items belongs to one of them.
        const bool inside = p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() - 1 && p.y() < r.bottom() + 1;
        if (inside && !disabled.contains(f.id))
            return f.id;
    }
    return std::nullopt;
}

} // namespace velmora::GlideFrames
