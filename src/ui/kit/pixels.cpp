/*
 * Rasterises soft shapes by turning the distance between a pixel's centre and the shape's edge
 * into cover. The shape functions write one-byte covers, which colored() or the cover form of
 * add() turns into colour, and layers build up in premultiplied images by saturating addition.
 * Ring and radial() look colours up in tables built beforehand rather than mixing them per pixel.
 * Image formats aren't checked, so callers must pass one-byte covers and 32-bit premultiplied
 * images where these are expected.
 */
#include "ui/kit/pixels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::Pixels {

namespace {

// How much of a pixel a shape covers, from the signed distance of its centre to the shape's edge
// (positive inside): a pixel-wide ramp across the edge.
double coverOf(double inside)
{
    // A centre right on the edge gives 0.5, half a pixel inside gives 1 and half a pixel outside
    // gives 0.
    return std::clamp(inside + 0.5, 0.0, 1.0);
}

// Lengths and roundings on the hot paths: std::hypot and std::lround take care over ranges these
// never reach, at several times the cost.
double length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

int rounded(double v)
{
    // The cast truncates toward zero, so this rounds properly only for values that aren't
    // negative: -1.2 would become 0.
    return int(v + 0.5);
}

// The pixels of `image` that a box touches.
struct Span {
    int x0, y0, x1, y1;  // x1, y1 past the end
};

Span spanOf(const QImage& image, double left, double top, double right, double bottom)
{
    // Clamping to the image keeps the loops within its memory. A box wholly outside gives an end
    // at or before its start, so the loops over it don't run.
    return {std::max(0, int(std::floor(left))), std::max(0, int(std::floor(top))),
            std::min(image.width(), int(std::ceil(right)) + 1), std::min(image.height(), int(std::ceil(bottom)) + 1)};
}

QRgb* line(QImage& image, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

// `color` (opaque) at `cover` (0 to 1), premultiplied.
QRgb covered(QRgb color, double cover)
{
    // The colour's own alpha is ignored. At cover 0.5 the alpha is 128 and a channel of 200
    // becomes 200 * 128 / 255 = 100; truncating keeps a channel from exceeding the alpha, as
    // premultiplied pixels require.
    const int a = rounded(cover * 255);
    return qRgba(qRed(color) * a / 255, qGreen(color) * a / 255, qBlue(color) * a / 255, a);
}

std::uint8_t saturated(int v)
{
    return std::uint8_t(std::min(v, 255));
}

// The angle of (x, y) in degrees, to within a few hundredths of a degree (much finer than the
// ring's table), at a fraction of std::atan2's cost.
double angleOf(double y, double x)
{
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    // Both lengths being zero would make the ratio below 0 / 0.
    if (ax == 0 && ay == 0)
        return 0;
    // The ratio stays within 0 to 1, where the polynomial holds, and the steps after it unfold the
    // result in order: octant, left half, upper half. For x = -1, y = 2 the ratio 0.5 gives about
    // 26.6 degrees, then 63.4, then 116.6.
    const double a = std::min(ax, ay) / std::max(ax, ay);
    const double s = a * a;
    // atan on [0, 1], a minimax polynomial.
    double r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    if (ay > ax)
        r = std::numbers::pi / 2 - r;
    if (x < 0)
        r = std::numbers::pi - r;
    if (y < 0)
        r = -r;
    return r * 180 / std::numbers::pi;
}

} // namespace

Ring::Ring(const std::vector<QRgb>& colors, double turn) : turn_(turn)
{
    const int n = int(colors.size());
    for (int k = 0; k < steps; ++k) {
        // With four colours, step 540 lands at 1.5, halfway between colours 1 and 2, and the last
        // steps blend colour 3 back into colour 0. The list must not be empty, since indices are
        // taken modulo its size.
        const double at = double(k) / steps * n;
        const int i = int(at);
        table_[std::size_t(k)] = mix(colors[std::size_t(i % n)], colors[std::size_t((i + 1) % n)], at - i);
    }
}

QRgb Ring::at(double dx, double dy) const
{
    // With y down, the angle grows clockwise on screen, as the ring runs.
    const double degrees = angleOf(dy, dx) - turn_;
    // Subtracting the floor wraps negative angles too: -90 degrees becomes 0.75 of a turn, entry
    // 1080.
    const double turns = degrees / 360 - std::floor(degrees / 360);
    // A tiny negative angle can round to a full turn, which would index one past the table without
    // the limit.
    return table_[std::size_t(std::min(steps - 1, int(turns * steps)))];
}

QRgb mix(QRgb a, QRgb b, double f)
{
    // Expects f within 0 to 1, as results aren't clamped; 10 and 20 at 0.25 give 12.5, rounded to
    // 13.
    const auto channel = [f](int x, int y) { return rounded(x + (y - x) * f); };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                 channel(qAlpha(a), qAlpha(b)));
}

void stroke(QImage& cover, const std::vector<QPointF>& points, double width)
{
    const double half = width / 2;
    // Squared limits let most pixels be settled without a root. For a width of 3 they are 4 and 1,
    // so a pixel 1.5 from the line has d2 = 2.25, falls on the ramp and gets cover 0.5, stored as
    // 128.
    const double outside = (half + 0.5) * (half + 0.5);
    const double inside = half > 0.5 ? (half - 0.5) * (half - 0.5) : 0;
    std::uint8_t* bits = cover.bits();
    const qsizetype stride = cover.bytesPerLine();
    // One point alone is a dot.
    const std::size_t pieces = points.size() > 1 ? points.size() - 1 : points.size();
    for (std::size_t i = 0; i < pieces; ++i) {
        const double ax = points[i].x();
        const double ay = points[i].y();
        // A lone point is paired with itself.
        const QPointF b = points[std::min(i + 1, points.size() - 1)];
        const double abx = b.x() - ax;
        const double aby = b.y() - ay;
        const double length2 = abx * abx + aby * aby;
        // Zero for a piece without length, from a lone or repeated point, which avoids a division
        // by zero and measures from the point itself.
        const double along = length2 > 0 ? 1 / length2 : 0;
        const Span s = spanOf(cover, std::min(ax, b.x()) - half - 1, std::min(ay, b.y()) - half - 1,
                              std::max(ax, b.x()) + half + 1, std::max(ay, b.y()) + half + 1);
        for (int y = s.y0; y < s.y1; ++y) {
            std::uint8_t* row = bits + y * stride;
            const double py = y + 0.5 - ay;
            for (int x = s.x0; x < s.x1; ++x) {
                const double px = x + 0.5 - ax;
                // The nearest point of the piece, then the distance to it.
                const double t = std::clamp((px * abx + py * aby) * along, 0.0, 1.0);
                const double dx = px - abx * t;
                const double dy = py - aby * t;
                const double d2 = dx * dx + dy * dy;
                // Clear of the ramp on either side, no root is needed.
                if (d2 >= outside)
                    continue;
                const auto v = d2 <= inside ? std::uint8_t(255)
                                            : std::uint8_t(rounded(coverOf(half - std::sqrt(d2)) * 255));
                // Neighbouring pieces share a joint, so taking the larger value keeps it from
                // being counted twice.
                row[x] = std::max(row[x], v);
            }
        }
    }
}

void ellipse(QImage& cover, const QRectF& rect, double top, double bottom)
{
    const QPointF c = rect.center();
    const double a = rect.width() / 2;
    const double b = rect.height() / 2;
    // Also turns away NaN sizes, and protects the divisions by a and b.
    if (!(a > 0) || !(b > 0))
        return;
    const Span s = spanOf(cover, rect.left() - 1, rect.top() - 1, rect.right() + 1, rect.bottom() + 1);
    for (int y = s.y0; y < s.y1; ++y) {
        std::uint8_t* row = cover.scanLine(y);
        const double py = y + 0.5;
        // Measured down the rectangle and clamped, so the margin rows keep the end opacities.
        const double fade = top + (bottom - top) * std::clamp((py - rect.top()) / rect.height(), 0.0, 1.0);
        for (int x = s.x0; x < s.x1; ++x) {
            const double u = (x + 0.5 - c.x()) / a;
            const double v = (py - c.y()) / b;
            const double r = length(u, v);
            // The distance to the edge, to first order: how far r is from 1 over how fast it grows.
            const double grow = length(u / a, v / b) / std::max(r, 1e-9);
            // For a circle of radius 10, a pixel at r = 1.05 has grow = 0.1 and lies 0.5 outside,
            // so its cover is 0. The lower bounds avoid dividing by zero at the centre, where the
            // result is simply very large.
            const double inside = (1 - r) / std::max(grow, 1e-9);
            // Assigns rather than taking the maximum, so earlier cover inside the box is replaced,
            // even beyond the ellipse; disc() and circle() do the same.
            row[x] = std::uint8_t(rounded(coverOf(inside) * fade * 255));
        }
    }
}

void disc(QImage& cover, QPointF centre, double radius)
{
    const Span s = spanOf(cover, centre.x() - radius - 1, centre.y() - radius - 1, centre.x() + radius + 1,
                          centre.y() + radius + 1);
    for (int y = s.y0; y < s.y1; ++y) {
        std::uint8_t* row = cover.scanLine(y);
        for (int x = s.x0; x < s.x1; ++x)
            row[x] = std::uint8_t(rounded(coverOf(radius - length(x + 0.5 - centre.x(), y + 0.5 - centre.y())) * 255));
    }
}

void circle(QImage& cover, QPointF centre, double radius, double width)
{
    const double reach = radius + width / 2 + 1;
    const Span s = spanOf(cover, centre.x() - reach, centre.y() - reach, centre.x() + reach, centre.y() + reach);
    for (int y = s.y0; y < s.y1; ++y) {
        std::uint8_t* row = cover.scanLine(y);
        for (int x = s.x0; x < s.x1; ++x) {
            const double d = length(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            // The signed distance into the band: at radius 20 and width 4, a pixel 22 from the
            // centre is on the outer edge and gets half cover.
            row[x] = std::uint8_t(rounded(coverOf(width / 2 - std::abs(d - radius)) * 255));
        }
    }
}

QImage colored(const QImage& cover, QPointF centre, const Ring& ring)
{
    // The new image's pixels start uninitialised, so the loops write all of them, including the
    // transparent ones.
    QImage out(cover.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cover.height(); ++y) {
        const std::uint8_t* c = cover.constScanLine(y);
        QRgb* row = line(out, y);
        for (int x = 0; x < cover.width(); ++x)
            row[x] = c[x] == 0 ? 0 : covered(ring.at(x + 0.5 - centre.x(), y + 0.5 - centre.y()), c[x] / 255.0);
    }
    return out;
}

void radial(QImage& image, QPointF centre, double radius, QRgb inner, QRgb outer)
{
    // Finer steps than a byte can show.
    constexpr int steps = 1024;
    std::array<QRgb, steps + 1> table{};
    for (int i = 0; i <= steps; ++i)
        table[std::size_t(i)] = mix(inner, outer, double(i) / steps);
    // Converts a distance to a table index: with radius 50, a distance of 25 gives 512, the
    // midpoint. Distances past the radius stop at the last entry, which is the outer colour.
    const double scale = radius > 0 ? steps / radius : 0;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = line(image, y);
        for (int x = 0; x < image.width(); ++x) {
            const double d = length(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            row[x] = radius > 0 ? table[std::size_t(std::min(steps, int(d * scale + 0.5)))] : outer;
        }
    }
}

void add(QImage& image, const QImage& source, double opacity)
{
    // Opacity becomes a weight out of 256, so full opacity reproduces the source bytes exactly
    // after the shift by 8.
    const int weight = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    const int rows = std::min(image.height(), source.height());
    const int bytes = std::min(image.width(), source.width()) * 4;
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* d = image.scanLine(y);
        const std::uint8_t* s = source.constScanLine(y);
        for (int i = 0; i < bytes; ++i)
            d[i] = saturated(d[i] + ((s[i] * weight + 128) >> 8));
    }
}

void add(QImage& image, const QImage& cover, QRgb color, double opacity)
{
    const int weight = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    // Blue first is how a 32-bit ARGB pixel lies in memory on a little-endian machine; the 255
    // adds alpha along with the colour.
    const int channel[4] = {qBlue(color), qGreen(color), qRed(color), 255};  // memory order
    const int rows = std::min(image.height(), cover.height());
    const int width = std::min(image.width(), cover.width());
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* d = image.scanLine(y);
        const std::uint8_t* c = cover.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int amount = c[x] * weight;  // cover in 1/(255 × 256)
            if (amount == 0)
                continue;
            for (int k = 0; k < 4; ++k)
                d[x * 4 + k] = saturated(d[x * 4 + k] + (channel[k] * amount + 32768) / 65280);
        }
    }
}

void addGlow(QImage& image, QPointF centre, double radius, QRgb color, double inner)
{
    const Span s = spanOf(image, centre.x() - radius, centre.y() - radius, centre.x() + radius, centre.y() + radius);
    for (int y = s.y0; y < s.y1; ++y) {
        std::uint8_t* d = image.scanLine(y);
        for (int x = s.x0; x < s.x1; ++x) {
            // Falls linearly from 1 at the centre to 0 at the radius, so an inner opacity of 0.4
            // is 0.2 halfway out, an alpha of 51.
            const double f = 1 - length(x + 0.5 - centre.x(), y + 0.5 - centre.y()) / radius;
            if (f <= 0)
                continue;
            const QRgb c = covered(color, inner * f);
            const int channel[4] = {qBlue(c), qGreen(c), qRed(c), qAlpha(c)};
            for (int k = 0; k < 4; ++k)
                d[x * 4 + k] = saturated(d[x * 4 + k] + channel[k]);
        }
    }
}

void fadeOut(QImage& image, QPointF centre, double solid, double radius)
{
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* d = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const double dx = x + 0.5 - centre.x();
            const double dy = y + 0.5 - centre.y();
            // Pixels in the solid part are left untouched and need no root.
            if (dx * dx + dy * dy <= solid * solid)
                continue;
            const double r = std::sqrt(dx * dx + dy * dy);
            // With solid 10 and radius 20, a pixel 15 away keeps half. When the radius isn't
            // beyond the solid part there is no ramp, and what lies outside is cleared.
            const double keep = radius > solid ? std::clamp((radius - r) / (radius - solid), 0.0, 1.0) : 0;
            const int weight = rounded(keep * 256);
            // Alpha is scaled by the same weight as the colours, so the pixel stays premultiplied.
            for (int k = 0; k < 4; ++k)
                d[x * 4 + k] = std::uint8_t((d[x * 4 + k] * weight + 128) >> 8);
        }
    }
}

} // namespace velmora::Pixels
