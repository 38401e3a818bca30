/*
 * Compares the encoder's output with exact text, so key order, spacing, slash escaping and number
 * format are all fixed. It also checks that NaN and infinity raise an Error, where nlohmann's own
 * dump would write null.
 */
#include "gateway/control_json.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "gateway/activity_record.hpp"

namespace velmora {
namespace {

TEST(ControlJson, SortedCompactSlashesEscapedWholeNumbersBare)
{
    ActivityRecord r;
    r.id = "00000000000000a1";
    r.at = 1712345678901.0;
    r.durationMs = 12;
    r.tokenId = "0123456789ab";
    r.label = "Ask/Tell";
    r.mode = "single";
    r.outcome = "no-reply:deadline";
    r.question = "1/2 \"half\"";
    const nlohmann::json reply = {{"records", {r}}};
    // `tooLong` is never set above, yet it appears as false.
    EXPECT_EQ(ControlJson::encode(reply),
              R"({"records":[{"at":1712345678901,"durationMs":12,"id":"00000000000000a1","label":"Ask\/Tell",)"
              R"("mode":"single","outcome":"no-reply:deadline","question":"1\/2 \"half\"","tokenId":"0123456789ab",)"
              R"("tooLong":false}]})");

    // 8787.0 loses its fraction and 1.5 keeps it; 1e300 is whole too but far beyond 64-bit
    // integers, and stays in exponent form.
    EXPECT_EQ(ControlJson::encode({{"lastAt", 1.5}, {"port", 8787.0}, {"bind", "0.0.0.0"}, {"big", 1e300}}),
              R"({"big":1e+300,"bind":"0.0.0.0","lastAt":1.5,"port":8787})");
    EXPECT_EQ(ControlJson::encode({{"ok", true}}), R"({"ok":true})");
}

TEST(ControlJson, NonFiniteNumberFailsToEncode)
{
    EXPECT_THROW((void)ControlJson::encode({{"records", {{{"at", std::numeric_limits<double>::quiet_NaN()}}}}}),
                 Error);
    EXPECT_THROW((void)ControlJson::encode({{"lastAt", std::numeric_limits<double>::infinity()}}), Error);
}

} // namespace
} // namespace velmora
