#include "ui/kit/blur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QImage>

namespace velmora::Blur {

namespace {

// The three box widths whose repeated application approximates a Gaussian of `sigma`.
std::vector<int> boxes(double sigma)
{
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4));
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i < m ? lower : upper);
    return out;
}

// One running-sum box blur of `radius` along a line of `count` pixels `stride` bytes apart, all
// four channels (edges extend their last pixel).
void boxLine(uchar* line, int count, int stride, int radius, std::vector<uchar>& scratch)
{
    scratch.resize(std::size_t(count) * 4);
    for (int i = 0; i < count; ++i)
        std::copy_n(line + std::size_t(i) * stride, 4, scratch.begin() + std::ptrdiff_t(i) * 4);
    const int width = 2 * radius + 1;
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int i) { return int(scratch[std::size_t(std::clamp(i, 0, count - 1)) * 4 + c]); };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            line[std::size_t(i) * stride + c] = uchar((sum + width / 2) / width);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

} // namespace

void gaussian(QImage& image, double sigma)
{
    if (!(sigma > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    std::vector<uchar> scratch;
    for (int box : boxes(sigma)) {
        const int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxLine(image.scanLine(y), w, 4, radius, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(image.bits() + std::size_t(x) * 4, h, int(image.bytesPerLine()), radius, scratch);
    }
}

} // namespace velmora::Blur
