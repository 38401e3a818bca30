#pragma once

class QImage;

// Soft edges painted in software, so every backend (and a test) sees the same picture.
namespace velmora::Blur {

// Blurs `image` (ARGB32 premultiplied) in place, close to a Gaussian of standard deviation
// `sigma` pixels: three box blurs each way. Nothing changes when sigma is not positive.
void gaussian(QImage& image, double sigma);

} // namespace velmora::Blur
