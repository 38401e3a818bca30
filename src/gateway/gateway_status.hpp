#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// The gateway's status as the app, its menu and the control socket see it.
struct GatewayStatus {
    bool running = false;
    std::int64_t port = 0;  // of the last HTTP server started; 0 before any
    std::string bind;       // likewise; empty before any
    std::optional<std::string> credential; // "saved" or "bdk-login"; none without a credential
    std::string accepted = "unchecked";    // "unchecked", "ok" or "rejected"
    bool awake = false;
    bool textHistory = false;
    std::int64_t bots = 0;
    std::optional<double> lastAt; // newest activity record, ms since 1970; only while running
    std::optional<std::string> lastOutcome;
    bool probeWait = false;
    bool lab = false;

    bool operator==(const GatewayStatus&) const = default;
};

// JSON keys are the field names; credential, lastAt and lastOutcome are left out when none and
// may be missing (or null) when read, every other key is required.
void to_json(nlohmann::json& j, const GatewayStatus& s);
void from_json(const nlohmann::json& j, GatewayStatus& s);

} // namespace velmora
