#pragma once

#include <memory>

#include <asio/any_io_executor.hpp>

#include "core/store/log.hpp"
#include "gateway/control_server.hpp"
#include "gateway/gateway_options.hpp"

namespace velmora {

class ActivityStore;
class AskService;
class BotLifecycle;
class ConfigStore;
class CredentialStatus;
class Credentials;
class Downloads;
class GatewayHost;
class HTTPTransport;
class SettingsCache;
class StateStore;
class TokenStore;
class VoiceAPI;

// How a starting gateway makes its services and binds each of the voice API's needs to a store
// or service. Every function made here captures stores and services, never the host.
namespace GatewayWiring {

// What the host lends the services of one start.
struct Parts {
    asio::any_io_executor executor; // the core loop's
    const GatewayOptions* options = nullptr;
    std::shared_ptr<ConfigStore> config;
    std::shared_ptr<StateStore> state;
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<BotLifecycle> lifecycle;
    std::shared_ptr<Credentials> credentials;
    std::shared_ptr<CredentialStatus> credentialStatus;
    std::shared_ptr<ActivityStore> activity;
    std::shared_ptr<Downloads> downloads;
    std::shared_ptr<SettingsCache> settings;
    // The bot-service clients' transport: the injected one, else the gateway's own.
    std::shared_ptr<HTTPTransport> transport;
    LogFn log;
};

struct Services {
    std::shared_ptr<AskService> ask;
    std::shared_ptr<VoiceAPI> api;
};

inline constexpr std::int64_t warmMaxPages = 20;
inline constexpr std::int64_t callTimeoutMs = 10000;
inline constexpr std::int64_t maxBodyBytes = 16384;

// The ask service, the conversation service, the lab service (lab mode only) and the voice API.
Services build(const Parts& parts);

// The control socket's handler: answers {"error":"stopped"} once the host is gone.
ControlServer::Handler controlHandler(std::weak_ptr<GatewayHost> host);

} // namespace GatewayWiring

} // namespace velmora
