#include "ui/model/host_backend.hpp"

#include <future>
#include <utility>

#include <asio/post.hpp>

#include "core/async/core_loop.hpp"
#include "core/housekeeping/usage.hpp"
#include "core/housekeeping/usage_client.hpp"
#include "core/housekeeping/web_transport.hpp"
#include "core/store/config_store.hpp"
#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/gateway_host.hpp"
#include "gateway/gateway_options.hpp"
#include "ui/app_env.hpp"
#include "ui/app_prefs.hpp"
#include "ui/model/on_core.hpp"

namespace velmora {

struct HostBackend::Core {
    CoreLoop loop;
    std::shared_ptr<GatewayHost> host;
    std::shared_ptr<UsageClient> usage;

    auto ex() { return loop.executor(); }

    // Runs `fn` on the core thread and waits for it (construction and teardown only).
    template <class F>
    void blockOn(F fn)
    {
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
    o.keepAwake = prefs.keepAwake;
    o.controlSocket = true;
    o.traceIdle = AskService::TraceIdle{.maxMs = 30000, .everyMs = 1000};
    return o;
}

} // namespace

HostBackend::UsageNet HostBackend::usageNet(const AppEnv& env)
{
    if (env.usageTransport)
        return UsageNet::injected;
    if (!env.dev && !env.home)
        return UsageNet::ephemeral;
    return UsageNet::offline;
}

HostBackend::HostBackend(const Home& home, const AppEnv& env, const AppPrefs& prefs) : core_(std::make_unique<Core>())
{
    auto options = optionsFor(home, env, prefs);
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
        core_->usage = std::make_shared<UsageClient>(home, std::move(transport), Usage::environment());
    });
}

HostBackend::~HostBackend()
{
    std::promise<void> done;
    asio::co_spawn(
        core_->loop.context(),
        [](Core* core, std::promise<void>* done) -> asio::awaitable<void> {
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

void HostBackend::log(LogEvent event)
{
    asio::post(core_->loop.context(), [h = core_->host, event = std::move(event)]() mutable { h->log()(std::move(event)); });
}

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

UiTask<std::optional<Cursor>> HostBackend::cursor(std::string key)
{
    co_return co_await onCoreSync(&guard_, core_->ex(),
                                  [h = core_->host, key = std::move(key)] { return h->state()->cursor(key); });
}

UiTask<std::vector<TokenInfo>> HostBackend::tokens()
{
    co_return co_await onCoreSync(&guard_, core_->ex(), [h = core_->host] { return h->tokens()->list(); });
}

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

} // namespace velmora
