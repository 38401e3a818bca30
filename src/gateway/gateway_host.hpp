#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "core/store/log.hpp"
#include "gateway/awake_service.hpp"
#include "gateway/gateway_options.hpp"
#include "gateway/gateway_status.hpp"

namespace asio {
class io_context;
}

namespace velmora {

class ActivityStore;
class AskService;
class BotLifecycle;
class CancelSignal;
class ConfigStore;
class ControlServer;
class CredentialStatus;
class Credentials;
class Downloads;
class HTTPServer;
class HTTPTransport;
class JSONLLogger;
class OwnerLock;
class SettingsCache;
class StateStore;
class TokenStore;
class VoiceAPI;

// The one owner of a data folder's gateway. It makes the stores when it is created; start takes
// the folder's owner lock ("gateway.lock", so one gateway runs per folder across processes),
// loads the stores and starts the services, the HTTP server, keep-awake, the control socket and
// the artifacts sweep; stop undoes all of it in a fixed order and gives the lock up. Lives on the
// core thread and is always owned by a shared_ptr; the control socket holds it weakly.
class GatewayHost : public std::enable_shared_from_this<GatewayHost> {
public:
    static constexpr std::int64_t idleTimeoutMs = 10000;
    static constexpr std::int64_t requestTimeoutMs = 70000;
    static constexpr double linkTTLms = 600000;

    // Touches no file. `core` is the core loop, where every operation runs; `awake` replaces the
    // logind keep-awake (tests).
    static std::shared_ptr<GatewayHost> create(asio::io_context& core, GatewayOptions options,
                                               std::unique_ptr<AwakeBackend> awake = nullptr);
    ~GatewayHost();
    GatewayHost(const GatewayHost&) = delete;
    GatewayHost& operator=(const GatewayHost&) = delete;

    // Hands each event to the JSON-lines logger, then to the options' log hook.
    LogFn log() const;

    // Starts the gateway, or reports the one running or starting. Throws GatewayError for a
    // refused bot-service address or a folder owned by another gateway, and passes on the error
    // of any later step, after undoing what was started.
    asio::awaitable<GatewayStatus> start();
    // Waits for a start or a stop under way, then tears everything down. Harmless when not running.
    asio::awaitable<void> stop();
    // Never fails, changes nothing.
    asio::awaitable<GatewayStatus> status();
    bool isRunning() const;
    std::optional<bool> keepAwake() const { return keepAwake_; }
    // Remembers the choice and applies it now when running, else at the next start. Keep-awake
    // itself is taken and given back off the core thread, in the order asked; the next status()
    // reports the choice applied.
    void setKeepAwake(bool on);
    // The control socket's commands: one JSON request line in, one reply line out. Never fails.
    asio::awaitable<std::string> control(std::string request);

    const GatewayOptions& options() const { return options_; }
    const std::shared_ptr<ConfigStore>& config() const { return config_; }
    const std::shared_ptr<StateStore>& state() const { return state_; }
    const std::shared_ptr<TokenStore>& tokens() const { return tokens_; }
    const std::shared_ptr<BotLifecycle>& lifecycle() const { return lifecycle_; }
    const std::shared_ptr<Downloads>& downloads() const { return downloads_; }
    const std::shared_ptr<Credentials>& credentials() const { return credentials_; }
    const std::shared_ptr<CredentialStatus>& credentialStatus() const { return credentialStatus_; }
    const std::shared_ptr<ActivityStore>& activity() const { return activity_; }
    std::int64_t port() const { return port_; }
    const std::string& bind() const { return bind_; }

private:
    struct AwakeLane;

    GatewayHost(asio::io_context& core, GatewayOptions options, std::unique_ptr<AwakeBackend> awake);

    asio::awaitable<void> startOwned();
    // Runs `fn` on the keep-awake lane after every keep-awake call made before; never fails.
    asio::awaitable<bool> onAwakeLane(std::function<bool(AwakeService&)> fn);
    // Each step acts on what is there; never fails.
    asio::awaitable<void> teardown();

    asio::io_context& core_;
    GatewayOptions options_;
    std::shared_ptr<ConfigStore> config_;
    std::shared_ptr<StateStore> state_;
    std::shared_ptr<TokenStore> tokens_;
    std::shared_ptr<BotLifecycle> lifecycle_;
    std::shared_ptr<Downloads> downloads_;
    std::shared_ptr<Credentials> credentials_;
    std::shared_ptr<CredentialStatus> credentialStatus_;
    std::shared_ptr<ActivityStore> activity_;
    // Held by each keep-awake call in flight on awakeLane_ too.
    std::shared_ptr<AwakeService> awake_;
    std::unique_ptr<AwakeLane> awakeLane_;
    // Keep-awake calls made and not yet ended; while there are none, nothing holds the service's lock.
    std::int64_t awakeCalls_ = 0;
    std::unique_ptr<JSONLLogger> logger_;
    std::shared_ptr<SettingsCache> settingsCache_;
    // The bot-service clients' own transport when none is injected, made at the first start.
    std::shared_ptr<HTTPTransport> transport_;

    std::unique_ptr<OwnerLock> owner_;
    std::unique_ptr<HTTPServer> server_;
    std::shared_ptr<VoiceAPI> api_;
    std::shared_ptr<AskService> ask_;
    std::unique_ptr<ControlServer> control_;
    std::shared_ptr<CancelSignal> sweep_; // cancelling it ends the artifacts sweep
    bool starting_ = false;
    bool tearingDown_ = false;
    std::int64_t port_ = 0;
    std::string bind_;
    std::optional<bool> keepAwake_;
};

} // namespace velmora
