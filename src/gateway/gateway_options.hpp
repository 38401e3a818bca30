#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/ask/ask_service.hpp"
#include "core/store/home.hpp"
#include "core/store/log.hpp"
#include "core/store/service_address.hpp"

namespace velmora {

class HTTPTransport;

// How a gateway is started. Port, bind, transport and log are unset unless given.
struct GatewayOptions {
    Home home;
    std::filesystem::path userHome; // for the bot service's command-line login file
    std::optional<std::int64_t> port; // none: the settings' port
    std::optional<std::string> bind;  // none: the settings' bind address
    std::string bdkBaseURL{ServiceAddress::sessions};
    // Replaces the bot-service clients' transport; when given, bdkBaseURL is not checked.
    std::shared_ptr<HTTPTransport> transport;
    bool probeWait = false;
    std::int64_t probeUnitMs = 1000;
    bool lab = false;
    double labUnit = 1.0;
    std::int64_t cleanupMs = 600000; // period of the artifacts sweep; below 10 counts as 10
    bool keepAwake = false;          // at start, unless the host was told otherwise before
    bool controlSocket = true;
    AskService::TraceIdle traceIdle;
    // Hears every event the gateway logs, right after the logger.
    LogFn log;

    // Whether a bot-service address may be used without an injected transport: the public
    // address, or http on a loopback host without user, password, query or fragment.
    static bool isAllowedBase(std::string_view address) { return ServiceAddress::isAllowedBase(address); }
    // The refusal of any other address.
    static constexpr std::string_view refusedBaseText =
        "the Vare Zid API address must be the service's public address or a loopback test server";
};

} // namespace velmora
