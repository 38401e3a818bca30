#pragma once

#include <array>

#include <QColor>
#include <QRectF>
#include <QPointF>

#include "ui/icon_choice.hpp"

class QPainter;
class QPainterPath;

namespace velmora {

// The application's mark: a square with continuous corners holding a roof-shaped chevron above two
// upright eyes, drawn on a grid of 54 × 54 mark units. `gaze` moves both eyes (mark units, right
// and down positive); `blink` is their openness, 1 open and 0 shut.
namespace Mark {

inline constexpr double grid = 54;
inline constexpr double cornerRatio = 0.2237;
inline constexpr double roofWidth = 4.6;
inline constexpr double eyeWidth = 5.4;
inline constexpr std::array<QPointF, 3> roof{QPointF(12, 26), QPointF(27, 14), QPointF(42, 26)};

// The two eyes in mark units, left first.
std::array<QRectF, 2> eyes(QPointF gaze, double blink);
// An eye's corner radius in mark units for its height.
double eyeRadius(double eyeHeight);

// Lengths in points for a mark of `size`.
double cornerRadius(double size);
double borderWidth(double size);
// The glow style's glyph shadow: blur radius and downward offset.
double shadowBlur(double size);
double shadowDrop(double size);

// The colours of a style.
QColor squareColor(AppIcon style);
QColor glyphColor(AppIcon style);
QColor borderColor(AppIcon style);

// The rounded square of a mark of `size` at the origin.
QPainterPath outline(double size);

// Strokes the chevron points[0] → points[1] → points[2] with round ends and a round bend. Drawn as
// two round-capped strokes filled together: Qt's own round join is not symmetric, and a
// symmetric chevron should stay so.
void paintChevron(QPainter& painter, const std::array<QPointF, 3>& points, double width, const QColor& color);

// Paints the mark into the square (0, 0, size, size) of the painter's coordinates.
void paintMark(QPainter& painter, double size, QPointF gaze, double blink, AppIcon style);

} // namespace Mark

} // namespace velmora
