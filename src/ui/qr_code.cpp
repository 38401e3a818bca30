/*
 * Encodes bytes with libqrencode and redraws the symbol as a grey-scale bitmap with its light
 * margin.
 */
#include "ui/qr_code.hpp"

#include <memory>

#include <qrencode.h>

namespace velmora::QRCode {

namespace {

std::optional<QRecLevel> levelOf(std::string_view name)
{
    if (name == "L")
        return QR_ECLEVEL_L;
    if (name == "M")
        return QR_ECLEVEL_M;
    if (name == "Q")
        return QR_ECLEVEL_Q;
    if (name == "H")
        return QR_ECLEVEL_H;
    return std::nullopt;
}

} // namespace

std::optional<QRImage> image(std::string_view text, std::string_view level)
{
    const auto ecLevel = levelOf(level);
    // The bound keeps the cast to int below in range; whether a shorter text fits at the chosen
    // level is left to the encoder, which returns null if it does not.
    if (!ecLevel || text.empty() || text.size() > 8000)
        return std::nullopt;
    // Version 0: the smallest symbol that holds the bytes.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          *ecLevel),
        &QRcode_free);
    if (!code)
        return std::nullopt;

    QRImage out;
    const int symbol = code->width;
    // The smallest symbol, 21 modules wide, gives a bitmap 29 wide; its top left module lands at
    // index 4 * 29 + 4 = 120.
    out.width = symbol + 2 * quietZone;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.width, 255);
    // The bitmap starts all light, so only dark modules are written; bit 0 of a module's byte is
    // its colour.
    for (int y = 0; y < symbol; ++y)
        for (int x = 0; x < symbol; ++x)
            if (code->data[y * symbol + x] & 1)
                out.pixels[static_cast<std::size_t>(y + quietZone) * out.width + x + quietZone] = 0;
    return out;
}

} // namespace velmora::QRCode
