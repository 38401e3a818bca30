/*
 * Gives the main-thread model access to the gateway host, its stores and the usage client, which
 * are used on a core thread of their own. Core holds that thread's loop and the objects; the
 * constructor builds them there and the destructor releases them there, each time blocking the
 * caller. In between, a typical method moves its arguments and a share of the host into a lambda,
 * sends it to the core thread and suspends until the answer is back. onCoreSync carries plain
 * calls, onCore those that return an awaitable. importLegacy() and reset() go to a worker instead,
 * because they block.
 */
#include "ui/model/host_backend.hpp"

#include <future>
#include <utility>

#include <asio/post.hpp>

#include "core/async/core_loop.hpp"
#include "core/bot/bots.hpp"
#include "core/bot/asio_transport.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "core/housekeeping/reset.hpp"
#include "core/housekeeping/usage.hpp"
#include "core/housekeeping/usage_client.hpp"
#include "core/housekeeping/web_transport.hpp"
#include "core/store/config_store.hpp"
#include "core/store/credential_status.hpp"
#include "core/store/bot_lifecycle.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/downloads.hpp"
#include "gateway/gateway_host.hpp"
#include "gateway/gateway_options.hpp"
#include "ui/app_env.hpp"
#include "ui/app_prefs.hpp"
#include "ui/model/on_core.hpp"
#include "ui/shortcut_signing.hpp"

namespace velmora {

// Held by shared pointer so that the deleters of clients can watch it through a weak one. The loop
// is declared first and hence destroyed last, after the members that were built on its context.
struct HostBackend::Core {
    CoreLoop loop;
    std::shared_ptr<GatewayHost> host;
    std::shared_ptr<UsageClient> usage;
    std::string bdkBaseURL;
    std::shared_ptr<HTTPTransport> transport;  // the launch options'; none: one of its own per client

    auto ex() { return loop.executor(); }

    // Runs `fn` on the core thread and waits for it (construction and teardown only).
    template <class F>
    void blockOn(F fn)
    {
        // The posted lambda refers to this frame, which stays valid because the caller waits here
        // until `done` is set. Called on the core thread, this would wait for itself.
        std::promise<void> done;
        asio::post(loop.context(), [&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
};

namespace {

GatewayOptions optionsFor(const Home& home, const AppEnv& env, const AppPrefs& prefs)
{
    GatewayOptions o{.home = home, .userHome = env.userHome};
    // Left alone when the environment names no port, so the default of GatewayOptions stands.
    if (env.port)
        o.port = *env.port;
    o.bind = env.bind;
    o.bdkBaseURL = env.bdkBaseURL;
    o.transport = env.transport;
    o.probeWait = false;
    o.probeUnitMs = 1000;
    o.lab = false;
    o.labUnit = 1.0;
    o.cleanupMs = 600000;
    // This is the starting value; later changes reach the running host through setKeepAwake().
    o.keepAwake = prefs.keepAwake;
    o.controlSocket = true;
    o.traceIdle = AskService::TraceIdle{.maxMs = 30000, .everyMs = 1000};
    return o;
}

} // namespace

// An injected transport wins, even in developer mode. The real network is chosen when there is
// neither developer mode nor a home override. So a developer run without a transport is offline,
// and so is an ordinary run with env.home set.
HostBackend::UsageNet HostBackend::usageNet(const AppEnv& env)
{
    if (env.usageTransport)
        return UsageNet::injected;
    if (!env.dev && !env.home)
        return UsageNet::ephemeral;
    return UsageNet::offline;
}

HostBackend::HostBackend(const Home& home, const AppEnv& env, const AppPrefs& prefs)
    : core_(std::make_shared<Core>()), home_(home)
{
    // Set before anything is posted to the core thread, where makeClient() reads them later.
    core_->bdkBaseURL = env.bdkBaseURL;
    core_->transport = env.transport;
    auto options = optionsFor(home, env, prefs);
    auto usageEnv = Usage::environment();
    // Evaluated here, since usageEnv is moved into the client below.
    usageForcedOff_ = Usage::forcedOff(usageEnv);
    // Host and client are created on the core thread, and the constructor returns when both exist,
    // so the other methods use them without a null check. The captures by reference rely on
    // blockOn() waiting.
    core_->blockOn([&] {
        core_->host = GatewayHost::create(core_->loop.context(), std::move(options));
        std::shared_ptr<HTTPTransport> transport;
        switch (usageNet(env)) {
        case UsageNet::injected:
            transport = env.usageTransport;
            break;
        case UsageNet::ephemeral:
            transport = std::make_shared<EphemeralTransport>(core_->loop.context());
            break;
        case UsageNet::offline:
            transport = std::make_shared<OfflineTransport>();
            break;
        }
        core_->usage = std::make_shared<UsageClient>(home, std::move(transport), std::move(usageEnv));
    });
}

HostBackend::~HostBackend()
{
    std::promise<void> done;
    // The lambda captures nothing and takes pointers as parameters: parameters are kept in the
    // coroutine frame, while captures would vanish with the temporary lambda once the coroutine
    // suspends. `done` stays valid because the destructor waits for it.
    asio::co_spawn(
        core_->loop.context(),
        [](Core* core, std::promise<void>* done) -> asio::awaitable<void> {
            // The host is stopped while it still exists. After that Core's shares of both objects
            // are let go on the core thread, where the objects were built.
            co_await core->host->stop();
            core->usage.reset();
            core->host.reset();
            done->set_value();
        }(core_.get(), &done),
        asio::detached);
    done.get_future().wait();
    // The loop is left to run dry, never stopped: the control socket's thread counts as its work
    // until it has seen the stop (up to one poll later), and a loop freed before then is touched
    // by that thread as it lets go.
    core_->loop.stop();
}

UiTask<GatewayStatus> HostBackend::start()
{
    // The pattern for the methods below: the lambda holds its own share of the host, so a queued
    // call does not depend on the share in Core.
    co_return co_await onCore<GatewayStatus>(&guard_, core_->ex(), [h = core_->host] { return h->start(); });
}

UiTask<void> HostBackend::stop()
{
    co_await onCore<void>(&guard_, core_->ex(), [h = core_->host] { return h->stop(); });
}

UiTask<GatewayStatus> HostBackend::status()
{
    co_return co_await onCore<GatewayStatus>(&guard_, core_->ex(), [h = core_->host] { return h->status(); });
}

UiTask<void> HostBackend::setKeepAwake(bool on)
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host, on] { h->setKeepAwake(on); });
}

// Returns without waiting, so code that is no coroutine, such as AppModel::reopen(), can call it.
// The caller does not learn how the logging went.
void HostBackend::log(LogEvent event)
{
    asio::post(core_->loop.context(), [h = core_->host, event = std::move(event)]() mutable { h->log()(std::move(event)); });
}

// Reloads the store that settings() and bots() read. AppModel::refresh() calls it before them, and
// goes on with the values already held if it throws.
UiTask<void> HostBackend::refreshConfig()
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { h->config()->refresh(); });
}

UiTask<void> HostBackend::refreshState()
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { h->state()->refresh(); });
}

UiTask<void> HostBackend::refreshTokens()
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { h->tokens()->refresh(); });
}

UiTask<Settings> HostBackend::settings()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->config()->settings(); });
}

UiTask<std::vector<Bot>> HostBackend::bots()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->config()->bots(); });
}

// AppModel::refresh() shows a bot without a value here as not synced. The answer comes from the
// state store, which refreshState() reloads.
UiTask<std::optional<Cursor>> HostBackend::cursor(std::string key)
{
    co_return co_await onCoreSync(&guard_, core_->ex(),
                                  [h = core_->host, key = std::move(key)] { return h->state()->cursor(key); });
}

UiTask<std::vector<TokenInfo>> HostBackend::tokens()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->tokens()->list(); });
}

// Gives the path alone. AppModel::diskFile() searches the directory on a worker, which keeps that
// disk work off the core thread.
UiTask<std::filesystem::path> HostBackend::artifactDir(std::string id)
{
    co_return co_await onCoreSync(&guard_, core_->ex(),
                                  [h = core_->host, id = std::move(id)] { return h->tokens()->artifactDir(id); });
}

UiTask<std::optional<Credential>> HostBackend::resolveCredential()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->credentials()->resolve(); });
}

UiTask<LoginStatus> HostBackend::loginStatus()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->credentials()->loginStatus(); });
}

// AppModel::refresh() passes the optional on even when it is empty, ignores the returned number
// and then reads credentialState(), so the two calls have to stay in that order.
UiTask<std::int64_t> HostBackend::observeCredential(std::optional<Credential> credential)
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host, c = std::move(credential)] {
        return h->credentialStatus()->observe(c);
    });
}

UiTask<AcceptedState> HostBackend::credentialState()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->credentialStatus()->state(); });
}

UiTask<std::vector<ActivityRecord>> HostBackend::recentActivity(std::int64_t limit)
{
    co_return co_await onCore<std::vector<ActivityRecord>>(&guard_, core_->ex(),
                                                          [h = core_->host, limit] { return h->activity()->recent(limit); });
}

// A failure comes back as an exception, which AppModel::writeSettings() turns into a notice and a
// false result.
UiTask<void> HostBackend::putSettings(SettingsPatch patch)
{
    co_await onCore<void>(&guard_, core_->ex(),
                          [h = core_->host, patch = std::move(patch)] { return h->config()->putSettings(patch); });
}

UiTask<std::optional<std::string>> HostBackend::savedKey()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->credentials()->savedKey(); });
}

UiTask<void> HostBackend::saveKey(std::string key)
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host, key = std::move(key)] { h->credentials()->save(key); });
}

UiTask<bool> HostBackend::saveKeyIfAbsent(std::string key)
{
    co_return co_await onCoreSync(&guard_, core_->ex(),
                                  [h = core_->host, key = std::move(key)] { return h->credentials()->saveIfAbsent(key); });
}

UiTask<void> HostBackend::removeSavedKey()
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { h->credentials()->removeSaved(); });
}

UiTask<bool> HostBackend::recordVerdict(std::int64_t generation, bool accepted, bool onlyIfUnchecked)
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host, generation, accepted, onlyIfUnchecked] {
        return h->credentialStatus()->record(generation, accepted, onlyIfUnchecked);
    });
}

UiTask<void> HostBackend::resetCredentialStatus()
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { h->credentialStatus()->reset(); });
}

UiTask<std::shared_ptr<BdkClient>> HostBackend::makeClient(std::string key, std::int64_t callTimeoutMs)
{
    // A client may outlive the backend. The weak pointer lets its deleter find that out without
    // keeping Core alive.
    std::weak_ptr<Core> weak = core_;
    // Core is captured as a raw pointer, because a share held by the lambda could become the last
    // one and destroy the loop on its own thread.
    co_return co_await onCoreSync(&guard_, core_->ex(), [core = core_.get(), weak, key = std::move(key), callTimeoutMs] {
        // A transport from the launch options is shared by all clients; otherwise each client gets
        // a new AsioTransport on the core loop.
        auto transport = core->transport ? core->transport : std::make_shared<AsioTransport>(core->loop.context());
        std::shared_ptr<BdkClient> client =
            std::make_shared<HTTPBdkClient>(key, core->bdkBaseURL, std::move(transport), callTimeoutMs);
        // The model holds the client on the main thread; it is let go on the core thread, where
        // its transport lives. Once the loop is gone it is left as it is.
        BdkClient* raw = client.get();
        // The returned pointer owns the client only through its deleter, which holds the real
        // share. When the last copy goes, the deleter posts that share to the core thread. It
        // ignores the raw pointer it is given, since deleting that as well would free the client
        // twice.
        return std::shared_ptr<BdkClient>(raw, [weak, client = std::move(client)](BdkClient*) mutable {
            if (const auto core = weak.lock())
                asio::post(core->loop.context(), [client = std::move(client)]() mutable { client.reset(); });
            else
                new std::shared_ptr<BdkClient>(std::move(client));  // never freed: its loop is gone
        });
    });
}

UiTask<void> HostBackend::readEntries(std::shared_ptr<BdkClient> client, std::string sessionId, std::string after)
{
    // The lambda is itself a coroutine and reaches its captures through the closure, so the
    // closure has to live until the coroutine ends. The entries read are dropped; the caller
    // learns only whether the read succeeded.
    co_await onCore<void>(&guard_, core_->ex(),
                          [client = std::move(client), sessionId = std::move(sessionId),
                           after = std::move(after)]() -> asio::awaitable<void> {
                              co_await client->getEntries(sessionId, after);
                          });
}

UiTask<FoundSession> HostBackend::resolveByName(std::shared_ptr<BdkClient> client, std::string name)
{
    co_return co_await onCore<FoundSession>(
        &guard_, core_->ex(), [client = std::move(client), name = std::move(name)]() -> asio::awaitable<FoundSession> {
            const auto found = co_await Bots::resolveByName(client, name);
            co_return FoundSession{found.sessionId, found.justCreated};
        });
}

UiTask<SyncedHistory> HostBackend::coldSync(std::shared_ptr<BdkClient> client, std::string sessionId,
                                            std::int64_t maxPages, std::int64_t timeoutMs)
{
    co_return co_await onCore<SyncedHistory>(
        &guard_, core_->ex(),
        [client = std::move(client), sessionId = std::move(sessionId), maxPages,
         timeoutMs]() -> asio::awaitable<SyncedHistory> {
            const auto sync = co_await Bots::coldSync(client, sessionId, maxPages, timeoutMs);
            // Passes on the cursor and maxSeq, the two values that addBot() takes along with a new
            // bot.
            co_return SyncedHistory{sync.cursor, sync.maxSeq};
        });
}

UiTask<void> HostBackend::checkBot(Bot bot)
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host, bot = std::move(bot)] { h->config()->checkBot(bot); });
}

UiTask<void> HostBackend::addBot(Bot bot, std::string cursor, std::string maxSeq)
{
    // Goes through lifecycle(), as do renaming, strict mode, removal and setTokenBots(), whereas
    // checkBot() asks the config store directly.
    co_await onCore<void>(&guard_, core_->ex(),
                          [h = core_->host, bot = std::move(bot), cursor = std::move(cursor),
                           maxSeq = std::move(maxSeq)] { return h->lifecycle()->add(bot, cursor, maxSeq); });
}

UiTask<bool> HostBackend::renameBot(std::string key, std::string name)
{
    co_return co_await onCore<bool>(&guard_, core_->ex(), [h = core_->host, key = std::move(key), name = std::move(name)] {
        return h->lifecycle()->rename(key, name);
    });
}

UiTask<bool> HostBackend::setStrict(std::string key, bool on)
{
    co_return co_await onCore<bool>(&guard_, core_->ex(),
                                    [h = core_->host, key = std::move(key), on] { return h->lifecycle()->setStrict(key, on); });
}

UiTask<std::optional<RevokedBot>> HostBackend::removeBot(std::string key)
{
    co_return co_await onCore<std::optional<RevokedBot>>(
        &guard_, core_->ex(), [h = core_->host, key = std::move(key)] { return h->lifecycle()->remove(key); });
}

UiTask<bool> HostBackend::revokeToken(std::string id)
{
    co_return co_await onCore<bool>(&guard_, core_->ex(),
                                    [h = core_->host, id = std::move(id)] { return h->tokens()->revoke(id); });
}

UiTask<void> HostBackend::dropDownloads(std::string tokenId)
{
    co_await onCoreSync(&guard_, core_->ex(),
                        [h = core_->host, tokenId = std::move(tokenId)] { h->downloads()->dropToken(tokenId); });
}

UiTask<void> HostBackend::dropAllDownloads()
{
    co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { h->downloads()->dropAll(); });
}

UiTask<TSImport::Report> HostBackend::importLegacy(std::filesystem::path from, std::set<std::string> keep, double now,
                                                   TSImport::PortTest isListening)
{
    // The file work and the probe of the earlier ports block: on a worker, with a loop of its own
    // for the locks' waits, so the core thread goes on serving the model meanwhile.
    co_return co_await onWorker(&guard_, [from = std::move(from), to = home_, keep = std::move(keep), now,
                                          isListening = std::move(isListening)] {
        // The coroutine is driven to its end on this worker thread, with a context that belongs to
        // this one call. home_ was copied into the lambda, which therefore needs nothing from the
        // backend while it runs.
        asio::io_context own;
        return runBlocking(own, TSImport::run(from, to, keep, now, isListening));
    });
}

UiTask<void> HostBackend::reset(bool removeKey, std::filesystem::path userHome)
{
    // Works like importLegacy(), with a worker and a context of its own. If the backend is
    // destroyed meanwhile, guard_ goes with it and the waiting task is abandoned instead of
    // resumed.
    co_await onWorker(&guard_, [home = home_, removeKey, userHome = std::move(userHome)] {
        asio::io_context own;
        runBlocking(own, Reset::run(home, removeKey, userHome));
    });
}

UiTask<void> HostBackend::usageTick(Settings settings, std::string app, Lang lang)
{
    co_await onCore<void>(&guard_, core_->ex(), [h = core_->host, u = core_->usage, settings = std::move(settings),
                                                 app = std::move(app), lang]() {
        // Counted on the core thread when the client asks; a closed database counts nothing.
        UsageClient::AnsweredCount answered = [h]() -> asio::awaitable<std::int64_t> {
            // Stays empty when the read throws, and the count is then made over no records.
            std::vector<ActivityRecord> records;
            try {
                records = co_await h->activity()->recent(answeredWindow);
            } catch (...) {
            }
            // The time is taken when the client asks, after the read, not when the tick was
            // started.
            co_return answeredLastWeek(records, FileUtil::nowMs());
        };
        // The callback is only handed over here and runs if the client calls it. Its own share of
        // the host keeps the activity store reachable until then.
        return u->tick(settings, app, lang, std::move(answered));
    });
}

UiTask<std::optional<LatestRelease>> HostBackend::usageUpdate(std::string current)
{
    co_return co_await onCoreSync(&guard_, core_->ex(),
                                  [u = core_->usage, current = std::move(current)] { return u->update(current); });
}

UiTask<bool> HostBackend::subscribe(std::string email, Lang lang)
{
    co_return co_await onCore<bool>(&guard_, core_->ex(),
                                    [u = core_->usage, email = std::move(email), lang] { return u->subscribe(email, lang); });
}

// Shortcut making and delivery.

UiTask<MadeShortcut> HostBackend::makeShortcut(MakeOrder order)
{
    co_return co_await onCore<MadeShortcut>(&guard_, core_->ex(), [h = core_->host, order = std::move(order)] {
        // The request is filled on the core thread, because its token store and lifecycle come
        // from the host. make() then takes it over by move.
        ShortcutMaker::Request r;
        r.tokens = h->tokens();
        r.lifecycle = *h->lifecycle();
        r.bots = order.bots;
        r.profile = order.profile;
        r.baseUrl = order.baseUrl;
        r.kind = order.kind;
        r.replaces = order.replaces;
        r.otherAccount = order.otherAccount;
        // Without order.sign no signing hook is built and the request keeps its default `sign`.
        if (order.sign)
            r.sign = ShortcutSigning::hook(h->config(), order.signer, h->log());
        return ShortcutMaker::make(std::move(r));
    });
}

UiTask<void> HostBackend::setTokenBots(std::string id, std::vector<Bot> bots)
{
    co_await onCore<void>(&guard_, core_->ex(), [h = core_->host, id = std::move(id), bots = std::move(bots)] {
        return h->lifecycle()->setBots(id, bots);
    });
}

UiTask<Downloads::Created> HostBackend::createLink(std::filesystem::path file, std::string name, std::string tokenId)
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host, file = std::move(file), name = std::move(name),
                                                         tokenId = std::move(tokenId)] {
        return h->downloads()->create(file, name, tokenId);
    });
}

UiTask<void> HostBackend::clearActivity()
{
    co_await onCore<void>(&guard_, core_->ex(), [h = core_->host] { return h->activity()->clear(); });
}

UiTask<void> HostBackend::addActivity(ActivityRecord record)
{
    co_await onCore<void>(&guard_, core_->ex(), [h = core_->host, record = std::move(record)] {
        // The awaiting task resumes when the flush has ended, not already after add(). In the
        // developer seeding the old record is therefore dealt with before the first question goes
        // to the gateway.
        h->activity()->add(record);
        return h->activity()->flush();
    });
}

} // namespace velmora
