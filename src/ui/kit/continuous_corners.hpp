#pragma once

#include <QPainterPath>
#include <QRectF>

class QPainter;

// Rounded rectangles with continuous corners: each corner is a quarter of a superellipse that
// starts further along the edge than a circular arc of the same radius would, so the curvature
// grows smoothly from the straight edge instead of jumping.
namespace velmora::ContinuousCorners {

// How far along each edge a corner of `radius` reaches, unless the rectangle is too small.
inline constexpr double reach = 1.528;

// The exponent of a corner reaching `extent` along both edges whose diagonal point lies where a
// circular corner of `radius` has its own; 2 (a circle) when the extent is the radius itself.
double exponent(double radius, double extent);

// The outline of `rect` with continuous corners of `radius`, clockwise on screen from the top
// edge. A radius of zero or less gives the plain rectangle.
QPainterPath path(const QRectF& rect, double radius);

// Erases what `painter` (on a layer of its own) holds inside `rect` but outside its outline with
// continuous corners: an antialiased cut, which a painter's clip is not.
void cut(QPainter& painter, const QRectF& rect, double radius);

} // namespace velmora::ContinuousCorners
