/*
 * Talks to the web service in the background: it looks up the latest release, sends the usage ping
 * and passes on mail subscriptions. runTicks repeats tick(), which loads the state from the usage
 * file, does whatever is still due that day and writes the state back after each success. A failed
 * request changes nothing in the file, so the next tick tries again, while cancellation is passed
 * on to the caller. update() sends nothing and answers from the saved state alone.
 */
#include "core/housekeeping/usage_client.hpp"

#include <cmath>

#include <asio/error.hpp>
#include <asio/system_error.hpp>
#include <nlohmann/json.hpp>

#include "core/async/cancel_signal.hpp"
#include "core/async/cancellation.hpp"
#include "core/bot/http_transport.hpp"
#include "core/store/file_util.hpp"
#include "core/store/json_text.hpp"

namespace velmora {

namespace {

// Clears the busy flag however a tick ends.
struct BusyGuard {
    bool& busy;
    explicit BusyGuard(bool& b) : busy(b) { busy = true; }
    ~BusyGuard() { busy = false; }
};

} // namespace

// The origin is settled once, here. It is computed from the member env_, because the parameter has
// been moved from, so the class must declare env_ before origin_.
UsageClient::UsageClient(Home home, std::shared_ptr<HTTPTransport> transport, Usage::Env env, Clock now,
                         bool allowLoopbackHttp)
    : home_(std::move(home)), transport_(std::move(transport)), env_(std::move(env)),
      now_(now ? std::move(now) : Clock(&FileUtil::nowMs)), origin_(Usage::origin(env_, allowLoopbackHttp))
{
}

UsageState UsageClient::state() const
{
    try {
        return FileUtil::readJSON<UsageState>(home_.usage()).value_or(UsageState());
    } catch (const std::exception&) {
        // An unreadable file counts as a default state, and the next successful write replaces it.
        return UsageState();
    }
}

void UsageClient::write(const UsageState& state) const
{
    try {
        FileUtil::writeJSON(home_.usage(), state);
    } catch (const std::exception&) {
        // What this tick learnt is lost; the next one starts from the file as it is.
    }
}

bool UsageClient::countsOn(const Settings& settings) const
{
    // If the setting holds no value, this comparison gives off, whereas the updateCheck test in
    // tick() gives on.
    return settings.usageCounts == true && !forcedOff();
}

asio::awaitable<void> UsageClient::tick(Settings settings, std::string app, Lang lang, AnsweredCount answered7d)
{
    // A tick suspends during its requests, so a second one could start meanwhile and send the same
    // ping twice. The flag is a plain bool, so ticks must not run on several threads at once.
    if (busy_)
        co_return;
    BusyGuard guard(busy_);
    UsageState s = state();
    // One reading serves the whole tick, so the day test, the ping and the saved state agree even
    // if a request runs past midnight.
    const double now = now_();
    const std::string today = Usage::day(now);

    if (!s.firstRunAt) {
        s.firstRunAt = std::round(now);
        // Saved at once, so the first-run time is kept even when both requests are switched off or
        // fail.
        write(s);
    }

    if (settings.updateCheck != false && s.checkDay != today) {
        if (auto latest = co_await fetchLatest()) {
            // The day is marked only after a successful fetch; a failed check is repeated on the
            // next tick.
            s.checkDay = today;
            s.latest = std::move(*latest);
            write(s);
        }
    }

    if (countsOn(settings)) {
        const int os = Usage::osMajor();
        // Taken on every tick with pings on, before the day test. A count that cannot be taken
        // (the activity cannot be read) is 0: a tick never fails.
        std::int64_t count = 0;
        if (answered7d) {
            std::exception_ptr error;
            try {
                count = co_await answered7d();
            } catch (...) {
                error = std::current_exception();
            }
            // Cancellation is passed on, so that a tick being stopped does not go on to send the
            // ping.
            if (error && isCancellation(error))
                std::rethrow_exception(error);
        }
        if (auto ping = Usage::ping(s, now, app, os, lang, count)) {
            // accepted() builds on s, which already holds the first run and any release found
            // above, so this write keeps them.
            if (co_await post("/api/v1/ping", *ping, 204))
                write(Usage::accepted(*ping, s, now));
        }
    }
}

std::optional<LatestRelease> UsageClient::update(std::string_view current) const
{
    auto latest = state().latest;
    // The saved release is tested on each call, so once the running version has caught up nothing
    // is offered, with no need to clear the file.
    if (!latest || !Usage::isHttpsURL(latest->url) || !Usage::isNewer(latest->version, current))
        return std::nullopt;
    return latest;
}

// Does not depend on the usage setting and leaves the saved state alone. False covers every
// failure except cancellation, which is thrown.
asio::awaitable<bool> UsageClient::subscribe(std::string email, Lang lang)
{
    co_return co_await post("/api/v1/subscribe",
                            nlohmann::json{{"email", std::move(email)}, {"lang", code(lang)}, {"source", "app"}}, 202);
}

asio::awaitable<std::optional<LatestRelease>> UsageClient::fetchLatest()
{
    if (!origin_ || !transport_)
        co_return std::nullopt;
    HTTPRequest request;
    request.url = *origin_ + "/api/v1/latest";
    request.method = "GET";
    request.timeoutMs = requestTimeoutMs;
    request.maxBodyBytes = maxResponseBytes;
    std::exception_ptr error;
    HTTPResponse response;
    try {
        response = co_await transport_->send(std::move(request));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (isCancellation(error))
            std::rethrow_exception(error);
        co_return std::nullopt;
    }
    if (response.status != 200)
        co_return std::nullopt;
    try {
        const auto value = JsonText::parse(response.body);
        if (value.is_discarded())
            co_return std::nullopt;
        // JSON that does not convert to a release throws and ends as none, just like text that
        // does not parse.
        auto latest = value.get<LatestRelease>();
        // A link that is not https is never offered to the user.
        if (!Usage::isHttpsURL(latest.url))
            co_return std::nullopt;
        co_return latest;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

asio::awaitable<bool> UsageClient::post(std::string path, nlohmann::json body, long expect)
{
    if (!origin_ || !transport_)
        co_return false;
    HTTPRequest request;
    request.url = *origin_ + path;
    request.method = "POST";
    request.timeoutMs = requestTimeoutMs;
    request.maxBodyBytes = maxResponseBytes;
    request.headers = {{"Content-Type", "application/json"}};
    try {
        request.body = body.dump();
    } catch (const std::exception&) {
        // Text that is not UTF-8 has no JSON form: the request goes without a body.
    }
    std::exception_ptr error;
    long status = 0;
    try {
        status = (co_await transport_->send(std::move(request))).status;
    } catch (...) {
        error = std::current_exception();
    }
    if (error && isCancellation(error))
        std::rethrow_exception(error);
    // Only the exact status counts: a ping expects 204, so even a 200 is a failure and leaves the
    // ping due.
    co_return !error && status == expect;
}

asio::awaitable<void> UsageClient::runTicks(std::shared_ptr<CancelSignal> stop, std::function<TickInput()> input,
                                            std::function<void()> afterTick, std::int64_t intervalMs)
{
    // Keeps the client alive while the loop is suspended. The client must already be owned by a
    // shared_ptr, or this throws.
    const auto self = shared_from_this();
    while (!stop->isCancelled()) {
        // Asked for afresh before each tick, so changed settings apply from the next round.
        TickInput in = input();
        co_await tick(std::move(in.settings), std::move(in.app), in.lang, std::move(in.answered7d));
        if (afterTick)
            afterTick();
        // A false result means the signal fired during the wait, which ends the loop without
        // sitting out the interval.
        if (!co_await stop->sleep(intervalMs))
            break;
    }
}

} // namespace velmora
