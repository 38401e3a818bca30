#pragma once

#include <QColor>
#include <QImage>

class QPainter;

// The application's menu-bar glyph: a roof over two short upright bars, on a 54-unit grid.
namespace velmora::MenuBarIcon {

// The canvas in points, and the scale it is rendered at.
inline constexpr double side = 18;
inline constexpr double scale = 2;
inline constexpr double dimmedOpacity = 0.45;

// Paints the glyph of `size` points into (0, 0, size, size) in `color`.
void paintGlyph(QPainter& painter, double size, const QColor& color);

// The glyph at 18 × 18 points (36 × 36 pixels, device pixel ratio 2), at 0.45 opacity when dimmed.
// Black, to be tinted by whoever shows it, as the menu bar does with a template image; a panel
// that does not tint images gets a copy in `color` (the panel's text colour).
QImage image(bool dimmed, const QColor& color = Qt::black);

} // namespace velmora::MenuBarIcon
