#include "ui/kit/blur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace velmora::Blur {

namespace {

// Widths of three box filters whose sequence approximates a Gaussian of `sigma` (each width odd).
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int wide = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[std::size_t(i)] = i < wide ? lower : upper;
    return widths;
}

// One plane of interleaved 8-bit channels; lines may be padded.
struct Plane {
    std::uint8_t* bits;
    int width;
    int height;
    qsizetype stride;
    int channels;
};

// Fixed-point reciprocal of a box width, so the average needs no division: a sum of at most
// 255 × width times it stays within 32 bits, and rounds to at most 255 (for widths below 257).
std::uint32_t reciprocal(int width)
{
    return ((1u << 16) + std::uint32_t(width) / 2) / std::uint32_t(width);
}

std::uint8_t average(std::uint32_t sum, std::uint32_t inverse)
{
    return std::uint8_t((sum * inverse + (1u << 15)) >> 16);
}

// The plane turned about its diagonal: lines become columns. Whole pixels move together.
template <class Pixel>
void transposeAs(const Plane& from, Plane& to)
{
    for (int y = 0; y < from.height; ++y) {
        const auto* src = reinterpret_cast<const Pixel*>(from.bits + y * from.stride);
        for (int x = 0; x < from.width; ++x)
            *reinterpret_cast<Pixel*>(to.bits + x * to.stride + y * qsizetype(sizeof(Pixel))) = src[x];
    }
}

void transpose(const Plane& from, Plane& to)
{
    if (from.channels == 1)
        transposeAs<std::uint8_t>(from, to);
    else
        transposeAs<std::uint32_t>(from, to);
}

// Column sums slide down the rows, so every access runs along a line.
void vertical(const Plane& from, Plane& to, int radius, std::vector<std::uint32_t>& sums)
{
    const std::uint32_t inverse = reciprocal(2 * radius + 1);
    const int n = from.width * from.channels;
    sums.assign(std::size_t(n), 0);
    for (int y = 0; y <= std::min(radius, from.height - 1); ++y) {
        const std::uint8_t* src = from.bits + y * from.stride;
        for (int i = 0; i < n; ++i)
            sums[std::size_t(i)] += src[i];
    }
    for (int y = 0; y < from.height; ++y) {
        std::uint8_t* dst = to.bits + y * to.stride;
        for (int i = 0; i < n; ++i)
            dst[i] = average(sums[std::size_t(i)], inverse);
        if (const int add = y + radius + 1; add < from.height) {
            const std::uint8_t* src = from.bits + add * from.stride;
            for (int i = 0; i < n; ++i)
                sums[std::size_t(i)] += src[i];
        }
        if (const int drop = y - radius; drop >= 0) {
            const std::uint8_t* src = from.bits + drop * from.stride;
            for (int i = 0; i < n; ++i)
                sums[std::size_t(i)] -= src[i];
        }
    }
}

} // namespace

void gaussian(QImage& image, double sigma)
{
    if (image.isNull() || !(sigma > 0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_Alpha8)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    std::vector<int> radii;
    for (const int width : boxWidths(sigma))
        if (width > 1)
            radii.push_back((width - 1) / 2);
    if (radii.empty())
        return;
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    Plane plane{image.bits(), image.width(), image.height(), image.bytesPerLine(), channels};
    // Box blurs may run in any order, and a pass down the columns runs along the lines' memory
    // (so it vectorises): the passes across are passes down the turned picture.
    const qsizetype turnedStride = qsizetype(plane.height) * channels;
    std::vector<std::uint8_t> a(std::size_t(turnedStride) * std::size_t(plane.width));
    std::vector<std::uint8_t> b(a.size());
    Plane turned{a.data(), plane.height, plane.width, turnedStride, channels};
    Plane spare{b.data(), plane.height, plane.width, turnedStride, channels};
    std::vector<std::uint32_t> sums;
    transpose(plane, turned);
    for (const int radius : radii) {
        vertical(turned, spare, radius, sums);
        std::swap(turned, spare);
    }
    transpose(turned, plane);
    std::vector<std::uint8_t> c(std::size_t(plane.stride) * std::size_t(plane.height));
    Plane scratch{c.data(), plane.width, plane.height, plane.stride, channels};
    Plane* from = &plane;
    Plane* to = &scratch;
    for (const int radius : radii) {
        vertical(*from, *to, radius, sums);
        std::swap(from, to);
    }
    if (from != &plane)
        std::memcpy(plane.bits, scratch.bits, c.size());
}

namespace {

// Where output pixel `i` of `to` samples a line of `from` pixels: the two neighbours and the
// weight of the second, in 1/256.
struct Tap {
    int first;
    int second;
    std::uint32_t weight;
};

std::vector<Tap> taps(int from, int to)
{
    std::vector<Tap> out(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double at = std::clamp((i + 0.5) * from / to - 0.5, 0.0, double(from - 1));
        const int first = int(at);
        out[std::size_t(i)] = {first, std::min(first + 1, from - 1), std::uint32_t(std::lround((at - first) * 256))};
    }
    return out;
}

// A premultiplied pixel with each channel in 16 bits of its own, in memory order (B, G, R, A on
// this little-endian format), so that one multiplication weighs all four: 255 × 256 still fits.
constexpr std::uint64_t lanes = 0x00ff00ff00ff00ffull;

std::uint64_t spread(std::uint32_t p)
{
    const std::uint64_t v = p;
    return (v & 0xff) | ((v & 0xff00) << 8) | ((v & 0xff0000) << 16) | ((v & 0xff000000) << 24);
}

// `weight` / 256 of the second, the rest of the first.
std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t weight)
{
    return ((a * (256 - weight) + b * weight) >> 8) & lanes;
}

// One line stretched across: four 16-bit channels a pixel.
using Line = std::vector<std::uint16_t>;

} // namespace

QImage enlarged(const QImage& image, QSize size)
{
    // An opaque picture stays opaque, which a painter then copies instead of blending.
    const QImage::Format format =
        image.format() == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const QImage from = image.convertToFormat(format);
    QImage out(size, format);
    if (from.isNull() || out.isNull())
        return out;
    const std::vector<Tap> columns = taps(from.width(), size.width());
    const std::vector<Tap> rows = taps(from.height(), size.height());
    // The two source lines an output line mixes, each already stretched across; consecutive
    // output lines mostly share them.
    const std::size_t channels = std::size_t(size.width()) * 4;
    Line upper(channels);
    Line lower(channels);
    int upperLine = -1;
    int lowerLine = -1;
    const auto stretch = [&](int line, Line& into) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(from.constScanLine(line));
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Tap& t = columns[x];
            const std::uint64_t mixed = mix(spread(src[t.first]), spread(src[t.second]), t.weight);
            std::memcpy(&into[x * 4], &mixed, sizeof mixed);
        }
    };
    for (int y = 0; y < size.height(); ++y) {
        const Tap& row = rows[std::size_t(y)];
        if (row.first != upperLine) {
            if (row.first == lowerLine) {
                std::swap(upper, lower);
                std::swap(upperLine, lowerLine);
            } else {
                stretch(row.first, upper);
                upperLine = row.first;
            }
        }
        if (row.second != lowerLine) {
            stretch(row.second, lower);
            lowerLine = row.second;
        }
        // Channel by channel in 16 bits, which the compiler turns into vector code.
        const std::uint16_t* top = upper.data();
        const std::uint16_t* bottom = lower.data();
        std::uint8_t* dst = out.scanLine(y);
        const auto weight = std::uint16_t(row.weight);
        const auto keep = std::uint16_t(256 - row.weight);
        for (std::size_t i = 0; i < channels; ++i)
            dst[i] = std::uint8_t(std::uint16_t(std::uint16_t(top[i] * keep) + std::uint16_t(bottom[i] * weight)) >> 8);
    }
    return out;
}

double deviceScale(const QPainter& painter)
{
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return scale > 0 ? scale : 1;
}

Layer::Layer(const QPainter& target, const QRectF& rect, QImage::Format format) : Layer(target, rect, format, 1) {}

Layer::Layer(const QPainter& target, const QRectF& rect, QImage::Format format, double detail)
{
    detail = std::clamp(detail, 0.01, 1.0);
    coarse_ = detail < 1;
    QTransform device = target.deviceTransform();
    device *= QTransform::fromScale(detail, detail);
    scale_ = deviceScale(target) * detail;
    const QRect pixels = device.mapRect(rect).toAlignedRect();
    origin_ = device.inverted().map(QPointF(pixels.topLeft()));
    image_ = QImage(pixels.size().expandedTo({1, 1}), format);
    image_.fill(Qt::transparent);
}

Layer::Layer(const Layer& like, QImage::Format format)
    : image_(like.image_.size(), format), coarse_(like.coarse_), origin_(like.origin_), scale_(like.scale_)
{
    image_.fill(Qt::transparent);
}

void Layer::begin(QPainter& painter)
{
    // The scale is set by hand: a painter ignores an image's pixel ratio below 1.
    painter.begin(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale_, scale_);
    painter.translate(-origin_);
}

void Layer::blur(double radius)
{
    gaussian(image_, sigmaOf(radius) * scale_);
}

void Layer::drawOnto(QPainter& target, QPointF offset) const
{
    // An explicit rectangle: a painter also ignores an image's pixel ratio below 1.
    const QRectF place(origin_ + offset, QSizeF(image_.size()) / scale_);
    if (!coarse_) {
        target.drawImage(place, image_);
        return;
    }
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.drawImage(place, image_);
    target.restore();
}

void Layer::tint(const QColor& color)
{
    QImage out(image_.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(color);
    {
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QPointF(0, 0), image_);
    }
    image_ = std::move(out);
}

} // namespace velmora::Blur
