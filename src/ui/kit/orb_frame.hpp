#pragma once

#include <array>
#include <cstdint>

#include <QImage>
#include <QPointF>
#include <QString>

class QPainter;

namespace velmora {

// The Siri orb as a still picture of a moment t: a dark sphere in which four coloured ribbons
// turn and breathe, with a rim, a shine and a highlight, in a coloured halo. Every moving quantity
// has a period dividing 24 s, so t = 24 shows what t = 0 shows. Pure: the same size and t always
// paint the same picture, on any thread.
namespace Orb {

inline constexpr std::array<std::uint32_t, 4> bands{0xFF2BD6, 0x2F5BFF, 0x22E6FF, 0xFF8A1F};
// The picture is this many sphere diameters wide; the halo spreads into the margin.
inline constexpr double pictureRatio = 1.5;
inline constexpr int frameCount = 288;
inline constexpr double framesPerSecond = 12;
inline constexpr double period = frameCount / framesPerSecond;
// The picture shown instead of the loop under Reduce Motion.
inline constexpr double stillTime = 5.0;

// The width over which the sphere fades out at its edge.
double edge(double size);
double rimWidth(double size);
double rimBlur(double size);
double rimInset(double size);

// Ribbon i (0 to 3) of a sphere of `size` at moment t: the part of its outline drawn, its frame,
// its turn in degrees (clockwise on screen) and how far it sits below the centre.
struct Ribbon {
    double trim = 0;
    double width = 0;
    double height = 0;
    double rotation = 0;
    double drop = 0;
};
Ribbon ribbon(int index, double size, double t);

// The angular gradients' turns in degrees, clockwise on screen from 3 o'clock.
double haloTurn(double t);
double rimTurn(double t);
// The shine's centre in unit points of the sphere's square, and its opacity.
QPointF shineCentre(double t);
double shineOpacity(double t);

// Small orbs get twice the display's resolution.
double renderScale(double size, double scale);
// The side in pixels of one picture of the loop of `size` on a display of `scale`.
int bitmapSide(double size, double scale);
// The key of a loop: size and display scale in shortest decimal text that keeps ".0" ("28.0@2.0").
QString loopKey(double size, double scale);

// Paints the picture of a sphere of `size` at t into (0, 0, 1.5 × size, 1.5 × size).
void paintFrame(QPainter& painter, double size, double t);
// The picture rendered at `scale` pixels a point; null when it cannot be.
QImage renderFrame(double size, double t, double scale);

} // namespace Orb

} // namespace velmora
