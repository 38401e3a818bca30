#include <gtest/gtest.h>

#include <string>

#include "ui/qr_code.hpp"

namespace velmora {
namespace {

TEST(QRCode, ImagesAreDeterministicAndUnscaled)
{
    const std::string link = "http://studio.local:8787/dl/AbCdEfGhIjKlMnOpQrStUv";
    const auto a = QRCode::image(link, "M");
    const auto b = QRCode::image(link, "M");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // One pixel per module: a symbol of 17 + 4 * version modules and the quiet zone on both sides.
    const int symbol = a->width - 2 * QRCode::quietZone;
    EXPECT_EQ((symbol - 17) % 4, 0);
    EXPECT_LT(symbol, 45);
    EXPECT_EQ(a->pixels.size(), static_cast<std::size_t>(a->width * a->width));
    // The finder pattern's corner is dark; the quiet zone is light.
    EXPECT_TRUE(a->dark(QRCode::quietZone, QRCode::quietZone));
    EXPECT_FALSE(a->dark(0, 0));
    EXPECT_NE(QRCode::image(link, "H"), a);
}

TEST(QRCode, NoneForUnknownLevelsAndTooLongTexts)
{
    EXPECT_FALSE(QRCode::image("x", "m"));
    EXPECT_FALSE(QRCode::image("x", "X"));
    EXPECT_FALSE(QRCode::image("x", ""));
    EXPECT_TRUE(QRCode::image(std::string(2953, 'a'), "L"));  // the largest symbol's byte capacity
    EXPECT_FALSE(QRCode::image(std::string(2954, 'a'), "L"));
    EXPECT_FALSE(QRCode::image(std::string(3000, 'a'), "M"));
}

} // namespace
} // namespace velmora
