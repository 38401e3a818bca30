/*
 * Checks that a GatewayStatus survives the way to JSON and back, first with its defaults and then
 * with optional values set. The second test removes one key at a time from a complete object to
 * tell required keys from optional ones.
 */
#include "gateway/gateway_status.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "gateway/control_json.hpp"

namespace velmora {
namespace {

TEST(GatewayStatus, JsonLeavesOutWhatIsNone)
{
    GatewayStatus s;
    s.port = 8787;
    s.bind = "0.0.0.0";
    // The keys come out in alphabetical order, and credential, lastAt and lastOutcome are absent
    // because they are unset.
    EXPECT_EQ(ControlJson::encode(s),
              R"({"accepted":"unchecked","awake":false,"bind":"0.0.0.0","bots":0,"lab":false,"port":8787,)"
              R"("probeWait":false,"running":false,"textHistory":false})");
    EXPECT_EQ(nlohmann::json(s).get<GatewayStatus>(), s);

    s.running = true;
    s.credential = "bdk-login";
    s.accepted = "ok";
    s.lastAt = 1712345678901.0;
    s.lastOutcome = "answered";
    s.bots = 2;
    const auto j = nlohmann::json(s);
    EXPECT_EQ(j.at("lastAt"), 1712345678901.0);
    EXPECT_EQ(j.get<GatewayStatus>(), s);
}

TEST(GatewayStatus, DecodingNeedsEveryKeyButTheOptionalOnes)
{
    const auto full = nlohmann::json(GatewayStatus{});
    for (const auto& key : {"running", "port", "bind", "accepted", "awake", "textHistory", "bots", "probeWait", "lab"}) {
        // Each round starts from a fresh copy, so exactly one key is missing.
        auto j = full;
        j.erase(key);
        EXPECT_ANY_THROW(j.get<GatewayStatus>()) << key;
    }
    auto withNulls = full;
    // An explicit null reads the same as an absent key.
    withNulls["credential"] = nullptr;
    withNulls["lastAt"] = nullptr;
    EXPECT_EQ(withNulls.get<GatewayStatus>(), GatewayStatus{});
}

} // namespace
} // namespace velmora
