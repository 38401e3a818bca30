#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The bot service's avatar: a square picture in a tile with the mark's continuous corners, so the
// two can stand side by side. The picture is drawn for this project (a speech bubble holding a
// spark on a violet-to-blue tile), not any outside logo.
namespace velmora::BotAvatar {

// The side the shipped picture is made at: sharp up to 256 points at scale 2.
inline constexpr int pictureSide = 512;

// Paints the artwork into `rect`.
void paintArtwork(QPainter& painter, const QRectF& rect);
// The picture the application ships, made once on first use (from any thread).
const QImage& picture();

// Paints `picture` stretched to (0, 0, size, size), cut to the tile; nothing when it is null.
void paint(QPainter& painter, double size, const QImage& picture);

} // namespace velmora::BotAvatar
