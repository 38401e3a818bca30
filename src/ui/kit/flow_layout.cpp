/*
 * Walks the items with a cursor and the height of the current line, breaking before an item that
 * would cross the right edge. fit() and place() run the same loop, so their break test and advance
 * must stay alike, or the measured height would not match the positions.
 */
#include "ui/kit/flow_layout.hpp"

#include <algorithm>
#include <limits>

namespace velmora::FlowLayout {

QSizeF fit(const std::vector<QSizeF>& ideal, double spacing, std::optional<double> available)
{
    const double width = available.value_or(std::numeric_limits<double>::infinity());
    double x = 0;
    double y = 0;
    double line = 0;
    double widest = 0;
    for (const QSizeF& size : ideal) {
        // At x = 0 an item stays even if too wide, which avoids an empty line above it. With width
        // 100, spacing 10 and widths 60, 30, 20, the second ends at exactly 100 and stays; the
        // third would start at 110 and wraps.
        if (x > 0 && x + size.width() > width) {
            y += line + spacing;
            x = 0;
            line = 0;
        }
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
        line = std::max(line, size.height());
    }
    return {available.value_or(widest), y + line};
}

std::vector<QPointF> place(const std::vector<QSizeF>& ideal, double spacing, const QRectF& bounds)
{
    std::vector<QPointF> at;
    at.reserve(ideal.size());
    // QRectF::right() of an infinite width is infinite, as wanted.
    const double left = bounds.x();
    const double right = bounds.x() + bounds.width();
    double x = left;
    double y = bounds.y();
    double line = 0;
    for (const QSizeF& size : ideal) {
        if (x > left && x + size.width() > right) {
            y += line + spacing;
            x = left;
            line = 0;
        }
        at.emplace_back(x, y);
        x += size.width() + spacing;
        line = std::max(line, size.height());
    }
    return at;
}

} // namespace velmora::FlowLayout
