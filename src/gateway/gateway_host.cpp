/*
 * Runs the life of a gateway on the core loop, with blocking work sent to worker threads. start
 * takes the folder's lock and hands over to startOwned, which loads the stores, wires the services
 * and then opens the HTTP server, the control socket and the sweep. A failed start and a stop both
 * end in teardown, which goes from the outer listeners inward and gives up the lock last. The
 * starting and tearing-down flags keep these phases from overlapping, and the presence of the HTTP
 * server is what counts as running. Keep-awake calls pass through one strand, and a counter tells
 * status whether it must queue behind them.
 */
#include "gateway/gateway_host.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <nlohmann/json.hpp>

#include "core/ask/ask_service.hpp"
#include "core/ask/protocol_filter.hpp"
#include "core/ask/speech.hpp"
#include "core/async/cancel_signal.hpp"
#include "core/async/loop_post.hpp"
#include "core/async/pause.hpp"
#include "core/async/wait_time.hpp"
#include "core/async/worker_pool.hpp"
#include "core/bot/asio_transport.hpp"
#include "core/store/bot_lifecycle.hpp"
#include "core/store/config_store.hpp"
#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/json_field.hpp"
#include "core/store/json_text.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "core/text/text.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/awake_service.hpp"
#include "gateway/control_json.hpp"
#include "gateway/control_server.hpp"
#include "gateway/downloads.hpp"
#include "gateway/gateway_error.hpp"
#include "gateway/gateway_wiring.hpp"
#include "gateway/http_server.hpp"
#include "gateway/logind_awake.hpp"
#include "gateway/settings_cache.hpp"
#include "gateway/voice_api.hpp"

namespace velmora {

namespace {

// Floor for the sweep period, so that a zero or negative setting does not make the loop spin.
constexpr std::int64_t minSweepMs = 10;
constexpr std::int64_t defaultActivityLimit = 50;
constexpr std::int64_t maxActivityLimit = 10000;

// The sink gets a copy and the hook the event itself, so the order matters: moving first would
// leave the sink an empty event. Without a hook the sink is returned unwrapped.
LogFn both(LogFn sink, LogFn hook)
{
    if (!hook)
        return sink;
    return [sink = std::move(sink), hook = std::move(hook)](LogEvent event) {
        sink(event);
        hook(std::move(event));
    };
}

// Removes stale Shortcut artifacts every period, never at once: the start has just done it.
// Holds the token store and the log, not the host.
asio::awaitable<void> sweepArtifacts(std::shared_ptr<TokenStore> tokens, LogFn log, std::int64_t periodMs,
                                     std::shared_ptr<CancelSignal> stop)
{
    while (!stop->isCancelled()) {
        co_await stop->sleep(periodMs);
        // Cancelling ends the sleep early, so the signal is checked again before the store is
        // touched.
        if (stop->isCancelled())
            break;
        std::vector<std::string> removed;
        std::exception_ptr error;
        try {
            removed = co_await tokens->cleanupArtifacts();
        } catch (...) {
            error = std::current_exception();
        }
        // A failed cleanup is logged and the loop goes on; the next period tries again. A pass
        // that removed nothing logs nothing.
        if (error)
            log({{"event", "artifacts-cleanup-error"}, {"error", Log::errorName(error)}});
        else if (!removed.empty())
            log({{"event", "artifacts-removed"}, {"count", removed.size()}});
    }
}

// The "limit" of an activity request: an integral number, else 50; then held to 1...10000.
std::int64_t activityLimit(const nlohmann::json& request)
{
    const auto it = request.find("limit");
    std::int64_t limit = defaultActivityLimit;
    if (it != request.end()) {
        // Capped before the cast: 18446744073709551615 would turn into -1 and be clamped to 1,
        // while this way it gives 10000.
        if (it->is_number_unsigned())
            limit = static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), maxActivityLimit));
        else if (it->is_number_integer())
            limit = it->get<std::int64_t>();
        else if (it->is_number_float())
            limit = JsonField::exactInteger(it->get<double>()).value_or(defaultActivityLimit);
    }
    // Catches what the branches let through: 0 and -5 both become 1, and a signed or float value
    // above the maximum becomes 10000.
    return std::clamp<std::int64_t>(limit, 1, maxActivityLimit);
}

} // namespace

// Taking keep-awake waits for logind's answer (up to 2 s): every keep-awake call runs on this strand
// of the worker pool, one at a time and in the order made, and never on the core thread.
struct GatewayHost::AwakeLane {
    asio::strand<asio::thread_pool::executor_type> strand = asio::make_strand(WorkerPool::pool());
};

// The constructor is private, so make_shared cannot reach it. The shared_ptr must exist before
// start, stop, status or control runs, since each calls shared_from_this.
std::shared_ptr<GatewayHost> GatewayHost::create(asio::io_context& core, GatewayOptions options,
                                                 std::unique_ptr<AwakeBackend> awake)
{
    return std::shared_ptr<GatewayHost>(new GatewayHost(core, std::move(options), std::move(awake)));
}

GatewayHost::GatewayHost(asio::io_context& core, GatewayOptions options, std::unique_ptr<AwakeBackend> awake)
    : core_(core), options_(std::move(options))
{
    const Home& home = options_.home;
    // The logger comes before the activity store, whose options call log(), and the three stores
    // come before the lifecycle that is built from them.
    logger_ = std::make_unique<JSONLLogger>(home.logs());
    config_ = std::make_shared<ConfigStore>(home.config());
    state_ = std::make_shared<StateStore>(home.state());
    tokens_ = std::make_shared<TokenStore>(home.tokens(), home.shortcuts());
    lifecycle_ = std::make_shared<BotLifecycle>(config_, state_, tokens_);
    downloads_ = std::make_shared<Downloads>(linkTTLms);
    credentials_ = std::make_shared<Credentials>(home.apiKey(), options_.userHome);
    credentialStatus_ = std::make_shared<CredentialStatus>();
    activity_ = ActivityStore::create(core_.get_executor(), {.dir = home.activity(), .log = log()});
    awake_ = std::make_shared<AwakeService>(awake ? std::move(awake) : makeLogindAwakeBackend());
    awakeLane_ = std::make_unique<AwakeLane>();
    settingsCache_ = std::make_shared<SettingsCache>();
}

// Defined here, where the types that the header only declares are complete, as destroying the
// unique_ptr members requires.
GatewayHost::~GatewayHost() = default;

LogFn GatewayHost::log() const
{
    return both(logger_->fn(), options_.log);
}

bool GatewayHost::isRunning() const
{
    return server_ != nullptr;
}

asio::awaitable<GatewayStatus> GatewayHost::start()
{
    // Keeps the host alive across the suspensions below, even if the caller lets go of its
    // pointer.
    const auto self = shared_from_this();
    if (server_ || starting_)
        co_return co_await status();
    // Set before the first suspension, so a second start arriving meanwhile gets a status instead
    // of trying for the lock.
    starting_ = true;
    try {
        if (!options_.transport && !GatewayOptions::isAllowedBase(options_.bdkBaseURL))
            throw GatewayError(std::string(GatewayOptions::refusedBaseText));
        options_.home.prepare();
        auto lock = OwnerLock::tryAcquire(options_.home.gatewayLock());
        if (!lock)
            throw GatewayError("Velmora is already running for this folder (another process owns "
                               + options_.home.gatewayLock().filename().string() + ").");
        // Ownership begins here. A failure earlier in this block has started nothing, so the
        // handler only clears the flag and leaves out teardown.
        owner_ = std::make_unique<OwnerLock>(std::move(*lock));
    } catch (...) {
        starting_ = false;
        throw;
    }

    // co_await is not allowed inside a catch handler, so the error is kept, the teardown awaited
    // outside, and the error thrown again afterwards.
    std::exception_ptr failure;
    try {
        co_await startOwned();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await teardown();
        // Cleared only after the teardown, so a stop waiting on this flag does not begin a second
        // one alongside it.
        starting_ = false;
        std::rethrow_exception(failure);
    }
    auto running = co_await status();
    starting_ = false;
    co_return running;
}

asio::awaitable<void> GatewayHost::startOwned()
{
    const LogFn log = this->log();

    // Built on a worker while the stores load; a table left unbuilt by a failure is built where used.
    auto tablesBuilt = std::make_shared<CancelSignal>();
    // The completion handler runs after a failure as well and ignores the error, so the wait for
    // the tables further down ends either way.
    asio::co_spawn(core_, WorkerPool::run<void>([] {
        Speech::prepare();
        ProtocolFilter::prepare();
    }), [tablesBuilt](std::exception_ptr) { tablesBuilt->cancel(); });

    config_->load();
    state_->load();
    tokens_->load();
    (void)co_await tokens_->cleanupArtifacts();
    (void)co_await tokens_->expirePending();
    co_await activity_->open();
    const Settings settings = config_->settings();
    // Filled before the wiring below hands the cache to the services.
    settingsCache_->set(settings);

    // Teardown leaves this transport in place, so a later start of the same host uses it again.
    if (!options_.transport && !transport_)
        transport_ = std::make_shared<AsioTransport>(core_);
    auto services = GatewayWiring::build({
        .executor = core_.get_executor(),
        .options = &options_,
        .config = config_,
        .state = state_,
        .tokens = tokens_,
        .lifecycle = lifecycle_,
        .credentials = credentials_,
        .credentialStatus = credentialStatus_,
        .activity = activity_,
        .downloads = downloads_,
        .settings = settingsCache_,
        .transport = options_.transport ? options_.transport : transport_,
        .log = log,
    });
    ask_ = std::move(services.ask);
    api_ = std::move(services.api);

    // What the first answer would otherwise build inside its request (every reply language's voice
    // tables, the filter's), awaited before the server starts.
    co_await tablesBuilt->sleep(WaitTime::maxMs);
    (void)Text::graphemeCount("a"); // this thread's break iterator

    // A bind address or port given in the options wins over the one in the settings just loaded.
    const std::string bind = options_.bind.value_or(settings.bind);
    const std::int64_t wanted = options_.port.value_or(settings.port);
    auto server = std::make_unique<HTTPServer>(bind);
    const int port = co_await server->start(
        static_cast<int>(std::clamp<std::int64_t>(wanted, -1, 65536)),
        // handle() holds the voice API itself until it ends.
        [api = api_](VoiceRequest request) { return api->handle(std::move(request)); },
        idleTimeoutMs, requestTimeoutMs);
    port_ = port;
    bind_ = bind;
    // From here the host counts as running. Nothing suspends between this line and the keep-awake
    // check, so a choice made while the server was starting is read there, and a later one is
    // applied by setKeepAwake itself.
    server_ = std::move(server);

    // A choice made through setKeepAwake outranks the option. The result is ignored: the gateway
    // runs even when keep-awake cannot be taken.
    if (keepAwake_.value_or(options_.keepAwake))
        (void)co_await onAwakeLane([](AwakeService& awake) { return awake.hold(); });

    // The handler gets a weak pointer, so an open control socket does not keep the host alive.
    if (options_.controlSocket)
        control_ = std::make_unique<ControlServer>(options_.home.controlSocket(), core_.get_executor(),
                                                   GatewayWiring::controlHandler(weak_from_this()));

    // A new signal for each start, since the previous sweep's signal was cancelled by its
    // teardown.
    sweep_ = std::make_shared<CancelSignal>();
    asio::co_spawn(core_, sweepArtifacts(tokens_, log, std::max(options_.cleanupMs, minSweepMs), sweep_),
                   asio::detached);

    std::optional<Credential> credential;
    // A credential that cannot be resolved does not fail the start; it is observed as absent and
    // logged as "none".
    try {
        credential = credentials_->resolve();
    } catch (...) {
    }
    credentialStatus_->observe(credential);
    log({{"event", "listening"},
         {"port", port},
         {"credential", credential ? rawValue(credential->source) : "none"},
         {"bots", config_->bots().size()}});
}

asio::awaitable<void> GatewayHost::stop()
{
    const auto self = shared_from_this();
    // A second stop waits for the first: tearing down twice at once would free what the first waits on.
    while (starting_ || tearingDown_) {
        // An interrupted pause must not end the wait, so its error is dropped and the flags are
        // read again.
        try {
            co_await Pause::forMs(10);
        } catch (...) {
        }
    }
    // Teardown raises its flag before it first suspends, so of two stops waiting above only one
    // gets through at a time. The later one then finds little left to undo.
    co_await teardown();
}

asio::awaitable<void> GatewayHost::teardown()
{
    tearingDown_ = true;
    if (sweep_) {
        // A cleanup pass already under way finishes by itself; it shares ownership of the token
        // store and does not need the host.
        sweep_->cancel(); // not waited for
        sweep_.reset();
    }
    if (control_) {
        control_->stop(); // never joins its thread here: it may be waiting for this loop
        control_.reset();
    }
    // The server stops before the ask service and the voice API are let go, so requests stop
    // coming in before what answers them is gone. Errors here and in the steps below are
    // swallowed, so that one failing step does not keep the lock from being released.
    if (server_) {
        try {
            co_await server_->stop();
        } catch (...) {
        }
        server_.reset();
    }
    if (ask_) {
        ask_->stop();
        try {
            co_await ask_->flush();
        } catch (...) {
        }
        ask_.reset();
    }
    api_.reset();
    try {
        co_await activity_->flush();
        co_await activity_->close();
    } catch (...) {
        // Closing leaves nothing to undo.
    }
    (void)co_await onAwakeLane([](AwakeService& awake) {
        // Queued behind earlier keep-awake calls, so a hold asked for just before the stop is
        // released too. The returned value only satisfies the lane's signature.
        awake.release();
        return false;
    });
    // Released last: another process may take the folder as soon as the lock is free, and by now
    // the activity store has been flushed and closed.
    if (owner_) {
        owner_->release();
        owner_.reset();
    }
    tearingDown_ = false;
}

void GatewayHost::setKeepAwake(bool on)
{
    keepAwake_ = on;
    // Raised before the post, so a status() asked for right after this call queues behind it
    // instead of reading the old state.
    ++awakeCalls_;
    // Whether to hold is decided now, on the core thread, because the worker must not read
    // server_. The work guard keeps the core loop from running out of work before the countdown is
    // posted back, and the weak pointer lets the host go away meanwhile.
    asio::post(awakeLane_->strand, [awake = awake_, hold = on && server_ != nullptr,
                                    core = asio::make_work_guard(core_), host = weak_from_this()] {
        if (hold)
            (void)awake->hold();
        else
            awake->release();
        // The counter belongs to the core thread, so the worker posts the decrement there instead
        // of making it itself.
        LoopPost::post(core.get_executor(), [host] {
            if (const auto alive = host.lock())
                --alive->awakeCalls_;
        });
    });
}

asio::awaitable<bool> GatewayHost::onAwakeLane(std::function<bool(AwakeService&)> fn)
{
    const auto self = shared_from_this();
    ++awakeCalls_;
    bool result = false;
    try {
        // Awaiting suspends only this coroutine; the core loop keeps running while the worker
        // waits for its turn on the strand. A throwing fn gives false, and the counter still goes
        // down.
        result = co_await WorkerPool::runOn<bool>(awakeLane_->strand,
                                                  [awake = awake_, fn = std::move(fn)] { return fn(*awake); });
    } catch (...) {
    }
    --awakeCalls_;
    co_return result;
}

asio::awaitable<GatewayStatus> GatewayHost::status()
{
    const auto self = shared_from_this();
    GatewayStatus s;
    s.running = server_ != nullptr;
    // Teardown does not reset the port and the bind address, so after a stop these are the last
    // start's values; the running flag tells whether they are current.
    s.port = port_;
    s.bind = bind_;
    // The activity store is open only between start and teardown, so it is asked only when
    // running. If reading fails, the last-answer fields stay unset and the rest is still reported.
    if (s.running) {
        try {
            if (const auto latest = co_await activity_->latest()) {
                s.lastAt = latest->at;
                s.lastOutcome = latest->outcome;
            }
        } catch (...) {
        }
    }
    if (const auto source = credentialStatus_->source())
        s.credential = std::string(rawValue(*source));
    s.accepted = std::string(rawValue(credentialStatus_->state()));
    // Reflects every keep-awake call made before; read here at once when none is under way, so the
    // status does not wait for a free worker.
    if (awakeCalls_ == 0)
        s.awake = awake_->isHeld();
    else
        s.awake = co_await onAwakeLane([](AwakeService& awake) { return awake.isHeld(); });
    s.textHistory = activity_->textAllowed();
    s.bots = static_cast<std::int64_t>(config_->bots().size());
    s.probeWait = options_.probeWait;
    s.lab = options_.lab;
    co_return s;
}

asio::awaitable<std::string> GatewayHost::control(std::string request)
{
    const auto self = shared_from_this();
    auto parsed = JsonText::parse(request);
    // Input that is not a JSON object is treated as an empty one. Both [1] and {"cmd":5} thus give
    // an empty command and end in the "unknown command" reply.
    if (parsed.is_discarded() || !parsed.is_object())
        parsed = nlohmann::json::object();
    const auto cmd = parsed.find("cmd");
    const std::string command = cmd != parsed.end() && cmd->is_string() ? cmd->get<std::string>() : "";

    if (command == "status") {
        const GatewayStatus s = co_await status();
        // An encoding failure becomes an error reply, because the peer is waiting for a line.
        try {
            co_return ControlJson::encode(s);
        } catch (...) {
            co_return R"({"error":"encode"})";
        }
    }
    if (command == "activity") {
        std::vector<ActivityRecord> records;
        // Reading and encoding are tried separately, so the reply tells which of them failed.
        bool read = true;
        try {
            records = co_await activity_->recent(activityLimit(parsed));
        } catch (...) {
            read = false;
        }
        if (!read)
            co_return R"({"error":"cannot read activity"})";
        try {
            co_return ControlJson::encode({{"records", records}});
        } catch (...) {
            co_return R"({"error":"encode"})";
        }
    }
    if (command == "clear") {
        bool cleared = true;
        try {
            co_await activity_->clear();
        } catch (...) {
            cleared = false;
        }
        if (!cleared)
            co_return R"({"error":"cannot clear activity"})";
        // Logged only once the clearing has succeeded.
        log()({{"event", "activity-cleared"}});
        co_return R"({"ok":true})";
    }
    co_return R"({"error":"unknown command"})";
}

} // namespace velmora
