#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace velmora {

// Every parameter of the glow picture behind the mark's glow style, in a design square of 120
// units (y down). Colours are 0xRRGGBB.
struct GlowFrame {
    // A radial colour field in the flow space.
    struct Field {
        QPointF center;
        std::uint32_t color = 0;
        double opacity = 1;
        double radius = 0;
    };
    // A soft colour patch drawn about (36.6, 36.6) of the flow space, scaled and moved.
    struct Patch {
        std::uint32_t color = 0;
        double scale = 1;
        QPointF offset;
    };

    std::uint32_t base = 0;
    QTransform flow;  // applied about the centre, with flowScale
    double flowScale = 1;
    std::vector<Field> fields;
    std::vector<Patch> patches;
    double patchOpacity = 1;
    double patchRadius = 0;
    std::uint32_t shade = 0;
    double shadeOpacity = 0;
    double shadeEnd = 1;
    std::optional<std::uint32_t> vignette;
    double vignetteOpacity = 0;
    double vignetteStart = 0;
    std::uint32_t breath = 0;
    double breathOpacity = 0;
    double breathLayer = 0;
    double breathScale = 1;
    QSizeF breathSize;
    double breathDrop = 0;
    // The mark's glyph shadow, in 1/120 of the mark's size (the mark uses these, the field does not).
    double shadowBlur = 0;
    double shadowDrop = 0;
    double shadowOpacity = 0;

    // The built-in preset.
    static const GlowFrame& t78();
    // The frame the mark draws: the preset.
    static const GlowFrame& current();
};

// Painting a GlowFrame, and the places its layers land in the design square.
namespace Glow {

inline constexpr double designSide = 120;
inline constexpr QPointF patchPivot{36.6, 36.6};

// Maps the flow space into the design square: flow and flowScale about the centre.
QTransform flowTransform(const GlowFrame& frame);
// Maps a patch's own space (its gradient centred at the pivot) into the flow space.
QTransform patchTransform(const GlowFrame::Patch& patch);
// Maps the unit circle of the breath's gradient into the design square.
QTransform breathTransform(const GlowFrame& frame);

// Where patch `index` lands in the design square: its centre and radius.
struct Spot {
    QPointF centre;
    double radius = 0;
};
Spot patchSpot(const GlowFrame& frame, std::size_t index);

// The most pixels a side of the field is painted with; larger fields are enlarged from that.
inline constexpr int detailLimit = 256;

// Paints `frame` over the square (0, 0, side, side) of the painter's coordinates.
void paintGlow(QPainter& painter, double side, const GlowFrame& frame);

} // namespace Glow

} // namespace velmora
