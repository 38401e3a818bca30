#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>

// Drawing straight into an image's pixels, for pictures made of many small soft layers (the orb's
// 288 pictures): QPainter's antialiased strokes and angular gradients cost far more there. Every
// shape is antialiased by its distance from each pixel's centre. Coordinates are the image's
// pixels, (0, 0) its top-left corner. ARGB images are Format_ARGB32_Premultiplied; covers are
// Format_Alpha8.
namespace velmora::Pixels {

// An angular gradient over evenly spaced colours (the last meets the first again), starting
// `turn` degrees clockwise on screen from 3 o'clock and running clockwise.
class Ring {
public:
    Ring(const std::vector<QRgb>& colors, double turn);
    // The colour at the direction (dx, dy) from the centre (y down), opaque.
    QRgb at(double dx, double dy) const;

private:
    static constexpr int steps = 1440;
    std::array<QRgb, steps> table_{};
    double turn_;
};

// A colour between two others, sRGB components mixed linearly; `f` from 0 (a) to 1 (b).
QRgb mix(QRgb a, QRgb b, double f);

// Covers a round-capped stroke of `width` along the polyline `points`, keeping the larger cover
// where it meets what the image holds (so overlapping pieces never add up).
void stroke(QImage& cover, const std::vector<QPointF>& points, double width);
// Covers a filled ellipse inside `rect`, fading linearly from `top` at its top edge to `bottom` at
// its bottom edge (opacities from 0 to 1).
void ellipse(QImage& cover, const QRectF& rect, double top, double bottom);

// Covers a disc.
void disc(QImage& cover, QPointF centre, double radius);
// Covers a circle of `radius` (the middle of the line) `width` wide.
void circle(QImage& cover, QPointF centre, double radius, double width);
// A cover in a ring's colours about `centre`. Colouring a blurred cover stands in for blurring the
// coloured shape where the colours change little across the blur, as around a ring.
QImage colored(const QImage& cover, QPointF centre, const Ring& ring);
// Fills the whole image with a radial gradient from `inner` at `centre` to `outer` at `radius`.
void radial(QImage& image, QPointF centre, double radius, QRgb inner, QRgb outer);

// Adds (plus-lighter: each premultiplied channel saturating at full) `source` times `opacity`.
void add(QImage& image, const QImage& source, double opacity);
// Adds `color` wherever `cover` covers, times its cover and `opacity`.
void add(QImage& image, const QImage& cover, QRgb color, double opacity);
// Adds a radial glow of `color` from `inner` opacity at `centre` to none at `radius`.
void addGlow(QImage& image, QPointF centre, double radius, QRgb color, double inner);
// Keeps the image fully inside `solid` of `centre`, fading it out linearly to nothing at `radius`.
void fadeOut(QImage& image, QPointF centre, double solid, double radius);

} // namespace velmora::Pixels
