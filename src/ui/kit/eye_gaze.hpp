#pragma once

#include <optional>

#include <QPointF>

// Where the mark's eyes look for a pointer near it.
namespace velmora::EyeGaze {

// The eye offset in mark units for a pointer `pointer` points from the mark's centre (x to the
// right, y down), or none when the eyes should not follow: no pointer, a position that is not
// finite, or farther than 220 points. The offset lies inside the ellipse of half-axes 3.2 across
// and 2.4 down, at full reach from one mark size away and less nearer the centre.
std::optional<QPointF> offset(std::optional<QPointF> pointer, double markSize);

// Each component to the nearest tenth, halves away from zero: pointer moves within a tenth of a
// mark unit start no new animation.
QPointF rounded(QPointF offset);

} // namespace velmora::EyeGaze
