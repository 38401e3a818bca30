/*
 * Turns springs and standard easings into a duration in milliseconds plus a flat list of Bézier
 * segments, six numbers each: two control points and the end point, the start being the previous
 * end. For a spring, the settling time fixes the duration, and positions and velocities sampled
 * over it become the segments. evaluate() reads such a list back through Qt's easing curve.
 */
#include "ui/kit/curves.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QEasingCurve>
#include <QPointF>

namespace velmora::Curves {

namespace {

// Segments of the spline: the spring's path is followed to about 1 %.
constexpr int segments = Curves::maxSegments;
// Durations are whole milliseconds; a curve never lasts longer than this.
constexpr double longestSeconds = 60.0;

int milliseconds(double seconds)
{
    // Also catches NaN. Capping before the multiplication keeps the result at 60000 or less; a
    // duration under half a millisecond rounds to 0.
    if (!(seconds > 0))
        return 0;
    return int(std::lround(std::min(seconds, longestSeconds) * 1000.0));
}

Curve cubic(double seconds, double x1, double y1, double x2, double y2)
{
    const int ms = milliseconds(seconds);
    if (ms == 0)
        return {};
    return Curve{ms, {x1, y1, x2, y2, 1.0, 1.0}};
}

} // namespace

// Position of a unit-mass spring released at rest from 0 towards 1. The response is the period it
// would have undamped, so 0.5 s gives w0 of about 12.57 radians per second.
double springValue(double response, double damping, double t)
{
    const double w0 = 2 * std::numbers::pi / response;
    if (damping < 1) {
        const double a = damping * w0;
        const double wd = w0 * std::sqrt(1 - damping * damping);
        return 1 - std::exp(-a * t) * (std::cos(wd * t) + a / wd * std::sin(wd * t));
    }
    // Critical damping needs its own formula: wd in the branch above and r1 - r2 in the one below
    // would both be zero and divide by zero.
    if (damping == 1)
        return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    const double root = w0 * std::sqrt(damping * damping - 1);
    const double r1 = -damping * w0 + root;
    const double r2 = -damping * w0 - root;
    return 1 + (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r1 - r2);
}

// The exact time derivative of springValue(), branch by branch; a change to one formula must be
// carried over to the other, or the spline's slopes stop matching its points.
double springVelocity(double response, double damping, double t)
{
    const double w0 = 2 * std::numbers::pi / response;
    if (damping < 1) {
        const double a = damping * w0;
        const double wd = w0 * std::sqrt(1 - damping * damping);
        return w0 * w0 / wd * std::exp(-a * t) * std::sin(wd * t);
    }
    if (damping == 1)
        return w0 * w0 * t * std::exp(-w0 * t);
    const double root = w0 * std::sqrt(damping * damping - 1);
    const double r1 = -damping * w0 + root;
    const double r2 = -damping * w0 - root;
    return r1 * r2 * (std::exp(r1 * t) - std::exp(r2 * t)) / (r1 - r2);
}

double settlingTime(double response, double damping, double tolerance)
{
    const double w0 = 2 * std::numbers::pi / response;
    // From a time when the decay envelope alone is inside the tolerance, step back to the last
    // moment the spring was outside it.
    double bound;
    // An oscillating spring's distance from 1 never exceeds exp(-damping * w0 * t) / sqrt(1 -
    // damping²); the bound is where that equals the tolerance. Response 0.5, damping 0.8 and
    // tolerance 0.001 give about 0.74 s.
    if (damping < 1)
        bound = std::log(1 / (tolerance * std::sqrt(1 - damping * damping))) / (damping * w0);
    else {
        // Without oscillation the distance just shrinks, so doubling the time soon finds a moment
        // inside the tolerance.
        bound = 1 / w0;
        while (std::abs(springValue(response, damping, bound) - 1) >= tolerance && bound < longestSeconds)
            bound *= 2;
    }
    bound = std::min(bound, longestSeconds);
    const double step = 1e-4;
    double t = bound;
    // Searched backwards because an oscillating spring passes through 1 before it has settled, and
    // a forward search would stop at that first crossing.
    while (t > 0 && std::abs(springValue(response, damping, t) - 1) < tolerance)
        t -= step;
    // The loop ends one step too early in time, so the step is added back; the result is never
    // less than one step, even if the walk reaches zero.
    return std::max(t + step, step);
}

Curve spring(double response, double damping)
{
    if (!(response > 0) || !(damping > 0))
        return {};
    const double seconds = settlingTime(response, damping);
    Curve curve{milliseconds(seconds), {}};
    // Cubic Hermite pieces through samples of the spring, each written as a Bézier segment. The
    // samples crowd towards the start, where the spring moves fastest.
    auto at = [&](int i) { return std::pow(double(i) / segments, 1.5); };
    for (int i = 0; i < segments; ++i) {
        const double u0 = at(i), u1 = at(i + 1), h = u1 - u0;
        const double y0 = springValue(response, damping, u0 * seconds);
        // The last sample is pinned to 1, and its slope below to 0, so the curve lands on its
        // target at rest instead of a tolerance away.
        const double y1 = i + 1 == segments ? 1.0 : springValue(response, damping, u1 * seconds);
        // Velocity is per second; times the duration it becomes a slope per unit of progress, the
        // scale of u.
        const double m0 = springVelocity(response, damping, u0 * seconds) * seconds;
        const double m1 = i + 1 == segments ? 0.0 : springVelocity(response, damping, u1 * seconds) * seconds;
        // A cubic Hermite piece equals a Bézier segment whose control points lie a third of the
        // way in, along the end tangents. The first slope is 0, so the first control point is (h /
        // 3, 0) and the motion starts gently.
        curve.bezier.insert(curve.bezier.end(), {u0 + h / 3, y0 + m0 * h / 3, u1 - h / 3, y1 - m1 * h / 3, u1, y1});
    }
    // Qt's spline must end at exactly (1, 1); these two are the x and y of the last end point.
    curve.bezier[curve.bezier.size() - 2] = 1.0;
    curve.bezier.back() = 1.0;
    return curve;
}

Curve easeIn(double seconds)
{
    return cubic(seconds, 0.42, 0, 1, 1);
}

Curve easeOut(double seconds)
{
    return cubic(seconds, 0, 0, 0.58, 1);
}

Curve easeInOut(double seconds)
{
    return cubic(seconds, 0.42, 0, 0.58, 1);
}

Curve linear(double seconds)
{
    // Control points at thirds of the diagonal make x and y advance evenly together, so a straight
    // line fits the same six-number form.
    return cubic(seconds, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3);
}

double evaluate(const std::vector<double>& bezier, double x)
{
    QEasingCurve easing(QEasingCurve::BezierSpline);
    // Takes complete groups of six; leftover numbers at the end are ignored.
    for (std::size_t i = 0; i + 5 < bezier.size(); i += 6)
        easing.addCubicBezierSegment(QPointF(bezier[i], bezier[i + 1]), QPointF(bezier[i + 2], bezier[i + 3]),
                                     QPointF(bezier[i + 4], bezier[i + 5]));
    return easing.valueForProgress(x);
}

} // namespace velmora::Curves
