#pragma once

#include <vector>

// Animation curves as Qt Quick plays them: a duration and a cubic Bézier spline easing.
namespace velmora {

struct Curve {
    int durationMs = 0;
    // easing.bezierCurve of a BezierSpline: for each segment two control points and its end point
    // (x, y each), starting from (0, 0); the last end point is (1, 1). Empty when nothing animates.
    std::vector<double> bezier;

    bool animates() const { return durationMs > 0; }
    bool operator==(const Curve&) const = default;
};

namespace Curves {

// The most segments a spline easing may have: Qt 6.4's spline easing keeps its segments in
// buffers of ten and writes past them (corrupting the heap) for more.
inline constexpr int maxSegments = 10;

// A unit-mass spring of `response` seconds (one undamped period) and `damping` (the fraction of
// critical damping), released from 0 towards 1 at rest: its position and velocity at `t` seconds.
double springValue(double response, double damping, double t);
double springVelocity(double response, double damping, double t);

// When the spring stays within `tolerance` of 1 from then on, in seconds.
double settlingTime(double response, double damping, double tolerance = 1e-3);

// The spring as a curve: it lasts until it settles and its easing follows the spring's path
// (above 1 when it overshoots, which happens only when damping < 1). A response or damping that
// is not positive gives no animation.
Curve spring(double response, double damping);

// The standard eases over `seconds`: cubic Béziers (0.42, 0, 1, 1), (0, 0, 0.58, 1),
// (0.42, 0, 0.58, 1) and the straight line.
Curve easeIn(double seconds);
Curve easeOut(double seconds);
Curve easeInOut(double seconds);
Curve linear(double seconds);

// The value of a Bézier spline easing at progress `x` (0 to 1), as Qt evaluates it.
double evaluate(const std::vector<double>& bezier, double x);

} // namespace Curves

} // namespace velmora
