#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace velmora {

// The frame of one item under a gliding hover highlight, in the container's coordinates.
struct GlideFrame {
    QString id;
    QRectF rect;
    bool operator==(const GlideFrame&) const = default;
};

// Item frames in layout order.
using ItemFrames = std::vector<GlideFrame>;

namespace GlideFrames {

// Adds `frame` after the others; an earlier frame of the same id gives way to it (the later
// item in layout order defines the frame).
void merge(ItemFrames& frames, GlideFrame frame);
const GlideFrame* find(const ItemFrames& frames, const QString& id);

// The first item in layout order, not disabled, whose frame grown by 1 pt at the top and the
// bottom holds `p`: the highlight stays on across a gap of up to 2 pt between stacked items.
std::optional<QString> hit(const ItemFrames& frames, const QStringList& disabled, QPointF p);

} // namespace GlideFrames

} // namespace velmora
