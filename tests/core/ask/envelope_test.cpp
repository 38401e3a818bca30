#include "core/ask/envelope.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Envelope, RequestIdsAreTwelveLowercaseHexDigitsAndFresh)
{
    const std::string a = Envelope::newRequestId();
    const std::string b = Envelope::newRequestId();
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

TEST(Envelope, MarkerTagAndEndMark)
{
    EXPECT_EQ(Envelope::requestMarker("0123456789ab"), "vl:0123456789ab");
    EXPECT_EQ(Envelope::echoTag("0123456789ab"), "[vl:0123456789ab]");
    EXPECT_EQ(Envelope::endMark, "[end]");
}

} // namespace
} // namespace velmora
