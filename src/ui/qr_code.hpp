#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// A QR symbol as a grey-scale bitmap, one pixel per module: 0 for a dark module, 255 for a light
// one, rows top to bottom. It includes the standard quiet zone and is never scaled here.
struct QRImage {
    int width = 0;  // the bitmap is square
    std::vector<std::uint8_t> pixels;

    bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] == 0; }
    bool operator==(const QRImage&) const = default;
};

namespace QRCode {

// Light modules around the symbol on each side.
inline constexpr int quietZone = 4;

// The QR code of the text's UTF-8 bytes at the correction level "L", "M", "Q" or "H"; none for
// another level name, an empty text or a text too long for any symbol at that level.
std::optional<QRImage> image(std::string_view text, std::string_view level);

} // namespace QRCode

} // namespace velmora
