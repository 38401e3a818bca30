#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "core/housekeeping/usage.hpp"
#include "core/store/home.hpp"
#include "core/store/lang.hpp"
#include "core/store/settings.hpp"

namespace velmora {

class CancelSignal;
class HTTPTransport;

// The program's only periodic talk with the maker's web service: once per UTC day the release
// check (unless switched off) and, only when the user opted in, one anonymous usage ping; its
// memory is usage.json. Lives on the core thread. Every failure is silent: nothing is shown,
// logged or stored, and the next tick tries again. Cancelling an awaiting coroutine ends its
// operation with asio's operation_aborted.
class UsageClient : public std::enable_shared_from_this<UsageClient> {
public:
    using Clock = std::function<double()>; // ms since 1970
    using AnsweredCount = std::function<asio::awaitable<std::int64_t>()>;

    // What a tick needs of the app at that moment.
    struct TickInput {
        Settings settings;
        std::string app; // the program's version text
        Lang lang = Lang::en;
        AnsweredCount answered7d;
    };

    static constexpr std::int64_t tickIntervalMs = 21600000; // 6 hours
    static constexpr std::int64_t requestTimeoutMs = 60000;
    // The service's answers are a few hundred bytes; a larger one is cut off and counts as a failure.
    static constexpr std::size_t maxResponseBytes = 64 * 1024;

    // `allowLoopbackHttp` (tests, developer mode) lets a plain http origin on this machine be used.
    UsageClient(Home home, std::shared_ptr<HTTPTransport> transport, Usage::Env env, Clock now = {},
                bool allowLoopbackHttp = false);

    bool busy() const { return busy_; }
    bool forcedOff() const { return Usage::forcedOff(env_); }
    // The stored state; a new one when usage.json is missing, unreadable or not decodable.
    UsageState state() const;
    // Pings are on: usageCounts is exactly true and the environment does not forbid them.
    bool countsOn(const Settings& settings) const;

    // One run of the daily work. Returns at once, touching nothing, while another tick runs.
    asio::awaitable<void> tick(Settings settings, std::string app, Lang lang, AnsweredCount answered7d);
    // The stored release when it is newer than `current` (and its link is https); no network.
    std::optional<LatestRelease> update(std::string_view current) const;
    // Signs an address up; true only when the service answered 202.
    asio::awaitable<bool> subscribe(std::string email, Lang lang);
    asio::awaitable<std::optional<LatestRelease>> fetchLatest();
    // Posts `body` as compact JSON with sorted keys; true only for exactly the `expect` status.
    asio::awaitable<bool> post(std::string path, nlohmann::json body, long expect);

    // Ticks now and then every `intervalMs` until `stop` fires, asking `input` for each tick's
    // input and calling `afterTick` after each (where the app looks at update()). The client must
    // be owned by a shared_ptr; it is kept alive until the loop ends.
    asio::awaitable<void> runTicks(std::shared_ptr<CancelSignal> stop, std::function<TickInput()> input,
                                   std::function<void()> afterTick, std::int64_t intervalMs = tickIntervalMs);

private:
    void write(const UsageState& state) const;

    Home home_;
    std::shared_ptr<HTTPTransport> transport_;
    Usage::Env env_;
    Clock now_;
    std::optional<std::string> origin_;
    bool busy_ = false;
};

} // namespace velmora
