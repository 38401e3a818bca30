/*
 * Paints one moment of the orb as a blurred halo with a sphere over it. Small functions of size
 * and t give the geometry, the turns and the opacities, and the painting helpers turn these into
 * blurred coverage images that are coloured and added to a layer. renderFrame makes the image and
 * calls paintFrame, which runs paintHalo and then paintSphere. Sizes are in points until a layer's
 * pixel() or scale() converts them. Nothing is kept between calls, so a picture depends only on
 * its arguments.
 */
#include "ui/kit/orb_frame.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include <QPainter>
#include <QTransform>

#include "ui/kit/blur.hpp"
#include "ui/kit/colors.hpp"
#include "ui/kit/pixels.hpp"

namespace velmora::Orb {

namespace {

constexpr std::array<double, 4> ribbonWidths{0.92, 0.8, 0.86, 0.72};
// Straight pieces of a ribbon's full outline.
constexpr int outlineSteps = 64;

// Radians of the loop's phase at t: one full turn every 24 seconds.
double phase(double t)
{
    // The sines below multiply this only by whole numbers, so each is back at its start when t =
    // 24. A factor such as 1.5 would break the join of the loop.
    return t * std::numbers::pi / 12;
}

QRgb opaque(std::uint32_t rgb)
{
    return Colors::rgb(rgb).rgba();
}

// The ring colours: the bands, the first again closing the circle.
Pixels::Ring ring(double turn)
{
    std::vector<QRgb> colors;
    for (const std::uint32_t band : bands)
        colors.push_back(opaque(band));
    return {colors, turn};
}

// The first `fraction` of an ellipse's outline by length, from 3 o'clock clockwise on screen (in
// the ellipse's own coordinates, centred at the origin).
std::vector<QPointF> trimmedEllipse(double width, double height, double fraction)
{
    const double a = width / 2;
    const double b = height / 2;
    std::vector<QPointF> outline;
    // lengths[i] is the distance along the outline up to outline[i]; the leading 0 keeps both
    // vectors on the same index.
    std::vector<double> lengths{0};
    // Runs to 64 inclusive, so the last of the 65 points falls on the first and the outline
    // closes.
    for (int i = 0; i <= outlineSteps; ++i) {
        const double angle = 2 * std::numbers::pi * i / outlineSteps;
        outline.emplace_back(a * std::cos(angle), b * std::sin(angle));
        if (i > 0) {
            const QPointF d = outline[std::size_t(i)] - outline[std::size_t(i - 1)];
            lengths.push_back(lengths.back() + std::hypot(d.x(), d.y()));
        }
    }
    const double end = std::clamp(fraction, 0.0, 1.0) * lengths.back();
    std::vector<QPointF> trimmed{outline.front()};
    for (std::size_t i = 1; i < outline.size(); ++i) {
        // The cut falls inside this piece, so its end point is interpolated. On a circle all 64
        // pieces are equal: a fraction of 0.42 ends at 26.88 pieces, so 26 are kept whole and f is
        // 0.88 of the 27th. An ellipse of no size has pieces of length zero, and the span test
        // avoids dividing by it.
        if (lengths[i] >= end) {
            const double span = lengths[i] - lengths[i - 1];
            const double f = span > 0 ? (end - lengths[i - 1]) / span : 0;
            trimmed.push_back(outline[i - 1] + (outline[i] - outline[i - 1]) * f);
            break;
        }
        trimmed.push_back(outline[i]);
    }
    return trimmed;
}

void addRibbon(Blur::Layer& sphere, const QRectF& square, int i, double s, double t)
{
    const Ribbon r = ribbon(i, s, t);
    // Framed about the square's centre, turned, then moved down.
    QTransform place;
    // QTransform applies the latest call to a point first, so the ellipse is rotated about its own
    // centre and then shifted. In the other order the drop would turn with the ribbon.
    place.translate(square.center().x(), square.center().y() + r.drop);
    place.rotate(r.rotation);
    std::vector<QPointF> points = trimmedEllipse(r.width, r.height, r.trim);
    for (QPointF& p : points)
        p = sphere.pixel(place.map(p));
    // One colour: its cover is blurred alone, then added in that colour.
    Blur::Layer cover(sphere, QImage::Format_Alpha8);
    // The points are already in pixels, so the stroke width is scaled to match; the blur below is
    // given its size in points.
    Pixels::stroke(cover.image(), points, 0.13 * s * sphere.scale());
    cover.blur(0.05 * s);
    Pixels::add(sphere.image(), cover.image(), opaque(bands[std::size_t(i)]), 0.95);
}

void addRim(Blur::Layer& sphere, const QRectF& square, double s, double t)
{
    const double width = rimWidth(s);
    // The radius of the stroke's middle line. For s = 100 the width is 5 and the inset 2.04, so
    // the radius is 45.46 and the outer edge lies at 47.96, inside the sphere's 50.
    const double radius = s / 2 - rimInset(s) - width / 2;
    const QPointF centre = sphere.pixel(square.center());
    Blur::Layer cover(sphere, QImage::Format_Alpha8);
    Pixels::circle(cover.image(), centre, radius * sphere.scale(), width * sphere.scale());
    cover.blur(rimBlur(s));
    Pixels::add(sphere.image(), Pixels::colored(cover.image(), centre, ring(rimTurn(t))), 0.5);
}

void addHighlight(Blur::Layer& sphere, const QRectF& square, double s)
{
    QRectF oval(0, 0, 0.54 * s, 0.26 * s);
    // moveCenter keeps the oval's size: for s = 100 it is 54 by 26, centred 30 above the sphere's
    // centre.
    oval.moveCenter(square.center() - QPointF(0, 0.3 * s));
    Blur::Layer cover(sphere, QImage::Format_Alpha8);
    Pixels::ellipse(cover.image(), QRectF(sphere.pixel(oval.topLeft()), sphere.pixel(oval.bottomRight())), 0.32, 0);
    cover.blur(0.03 * s);
    Pixels::add(sphere.image(), cover.image(), opaque(0xFFFFFF), 1);
}

void paintSphere(QPainter& picture, const QRectF& square, double s, double t)
{
    // The dark base goes in first and the lights are added onto it. The mask has to come last,
    // since it must also trim whatever the ribbons, rim and highlight spread past the edge.
    Blur::Layer sphere(picture, square);
    const double px = sphere.scale();
    Pixels::radial(sphere.image(), sphere.pixel(square.topLeft() + QPointF(0.5 * s, 0.62 * s)), 0.55 * s * px,
                   opaque(0x2A1F6B), opaque(0x07051A));
    for (int i = 0; i < int(bands.size()); ++i)
        addRibbon(sphere, square, i, s, t);
    const QPointF shine = shineCentre(t);
    Pixels::addGlow(sphere.image(), sphere.pixel(square.topLeft() + QPointF(shine.x() * s, shine.y() * s)),
                    0.16 * s * px, opaque(0xFFFFFF), shineOpacity(t));
    addRim(sphere, square, s, t);
    addHighlight(sphere, square, s);
    // The mask: fully shown inside 0.5 s − e, fading out across the outermost e.
    Pixels::fadeOut(sphere.image(), sphere.pixel(square.center()), (0.5 * s - edge(s)) * px, 0.5 * s * px);
    sphere.drawOnto(picture);
}

void paintHalo(QPainter& picture, const QRectF& square, double s, double t)
{
    // Covers the whole picture and not just the sphere's square, which leaves the glow a margin of
    // a quarter of s on each side.
    const QRectF frame(0, 0, pictureRatio * s, pictureRatio * s);
    // A glow this soft loses nothing when blurred at three pixels a standard deviation.
    const double sigma = Blur::sigmaOf(0.13 * s) * Blur::deviceScale(picture);
    // A sigma of 12 device pixels gives a factor of 0.25; at 3 or less the factor stays 1.
    Blur::Layer halo(picture, frame, QImage::Format_Alpha8, std::min(1.0, 3 / sigma));
    const QPointF centre = halo.pixel(square.center());
    Pixels::disc(halo.image(), centre, 0.49 * s * halo.scale());
    halo.blur(0.13 * s);
    // Colouring follows the blur, so only a single alpha channel is blurred and the ring's hues
    // are not smeared together.
    halo.image() = Pixels::colored(halo.image(), centre, ring(haloTurn(t)));
    picture.save();
    // Multiplies the caller's opacity instead of replacing it; the restore keeps the 0.55 from
    // reaching the sphere painted next.
    picture.setOpacity(picture.opacity() * 0.55);
    halo.drawOnto(picture);
    picture.restore();
}

} // namespace

double edge(double size)
{
    // The floor takes over below a size of about 17.6, so a tiny sphere still has a soft edge.
    return std::max(0.034 * size, 0.6);
}

double rimWidth(double size)
{
    // The floor holds below size 20, as it does in rimBlur.
    return std::max(0.05 * size, 1.0);
}

double rimBlur(double size)
{
    return std::max(0.025 * size, 0.5);
}

double rimInset(double size)
{
    return 0.6 * edge(size);
}

Ribbon ribbon(int index, double size, double t)
{
    const std::size_t i = std::size_t(index);
    const double w = ribbonWidths.at(i);  // only four ribbons exist: another index throws
    const double d = phase(t);
    // Even ribbons turn clockwise at 15 degrees a second, odd ones the other way at 30. Over 24
    // seconds that is 360 and 720 degrees, both whole turns, so the loop closes.
    const int k = index % 2;
    Ribbon r;
    // Stays between 0.34 and 0.5, so at most half of the outline is drawn.
    r.trim = 0.42 + 0.08 * std::sin(2.3 * index + 2 * d);
    r.width = size * w;
    r.height = size * w * (0.42 + 0.12 * std::sin((k + 2) * d + index));
    r.rotation = 90.0 * index + (k == 0 ? 15 * t : -30 * t);
    r.drop = size * 0.12 * std::sin(1.7 * index + (k + 1) * d);
    return r;
}

double haloTurn(double t)
{
    return 15 * t;
}

double rimTurn(double t)
{
    // Starts at the bottom of the sphere and runs against the halo, one full turn in 24 seconds.
    return 90 - 15 * t;
}

QPointF shineCentre(double t)
{
    return {0.5 + 0.06 * std::sin(2 * phase(t)), 0.52};
}

double shineOpacity(double t)
{
    return 0.4 + 0.1 * std::sin(3 * phase(t));
}

double renderScale(double size, double scale)
{
    // Size 32 still counts as small: on a display of scale 2 it renders at 4, while size 33
    // renders at 2.
    return size <= 32 ? scale * 2 : scale;
}

int bitmapSide(double size, double scale)
{
    // Must round as renderFrame does when given the same render scale. Size 28 on a scale of 2
    // gives 1.5 × 28 × 4 = 168.
    return int(std::lround(pictureRatio * size * renderScale(size, scale)));
}

QString loopKey(double size, double scale)
{
    const auto text = [](double v) {
        char buffer[32];
        // to_chars ignores the locale and writes no terminating zero, so the string is taken
        // between the two pointers. The shortest text of a double has at most 24 characters, which
        // fits the buffer.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        std::string s(buffer, end);
        // A whole number keeps a zero fraction, as Swift writes a Double.
        if (s.find_first_not_of("-0123456789") == std::string::npos)
            s += ".0";
        return QString::fromStdString(s);
    };
    return text(size) + QLatin1Char('@') + text(scale);
}

void paintFrame(QPainter& painter, double size, double t)
{
    // Written as a negation so that NaN is turned away too.
    if (!(size > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.25 is half of what pictureRatio adds to the diameter, (1.5 − 1) / 2; the two must
    // change together.
    const QRectF square(0.25 * size, 0.25 * size, size, size);
    paintHalo(painter, square, size, t);
    paintSphere(painter, square, size, t);
    painter.restore();
}

QImage renderFrame(double size, double t, double scale)
{
    const int side = int(std::lround(pictureRatio * size * scale));
    // side is also tested because a tiny size can round to no pixels: 0.1 at scale 1 gives 0.
    if (!(size > 0) || !(scale > 0) || side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised pixels, and the halo and sphere are blended over what is
    // there.
    image.fill(Qt::transparent);
    // Set before the painter opens, so that paintFrame can work in points.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    paintFrame(painter, size, t);
    return image;
}

} // namespace velmora::Orb
