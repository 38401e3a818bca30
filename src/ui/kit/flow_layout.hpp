#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Items placed left to right at their ideal sizes, a new line whenever the next one would cross
// the right edge. Lines share their top edge and are as tall as their tallest item; `spacing`
// separates neighbours on a line and consecutive lines.
namespace velmora::FlowLayout {

// The size the lines need for `available` width: that width when given (even when every line
// is narrower; it may be infinite), else the widest line. No width puts everything on one line;
// width 0 puts every item on a line of its own.
QSizeF fit(const std::vector<QSizeF>& ideal, double spacing, std::optional<double> available);

// The top-left corner of each item inside `bounds`. An item wider than the bounds gets a line of
// its own and overflows; one whose right edge lands exactly on the edge stays on the line.
std::vector<QPointF> place(const std::vector<QSizeF>& ideal, double spacing, const QRectF& bounds);

} // namespace velmora::FlowLayout
