/*
 * Builds the ask, conversation and voice API services on one executor, plus the lab service when
 * that option is on, and connects them through small callables. A question from the voice API or a
 * conversation reaches the same ask service, which gets its session from the provider here and
 * reports back whether the key was accepted. The settings cache is shared as well: the voice API's
 * settings call fills it and the conversation service reads its idle time from it. The ask service
 * is made first because the other two capture it.
 */
#include "gateway/gateway_wiring.hpp"

#include <utility>

#include "core/ask/ask_service.hpp"
#include "core/async/worker_pool.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "core/conversation/conversation_service.hpp"
#include "core/conversation/lab_service.hpp"
#include "core/store/bot_lifecycle.hpp"
#include "core/store/config_store.hpp"
#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/token_store.hpp"
#include "gateway/gateway_host.hpp"
#include "gateway/settings_cache.hpp"
#include "gateway/voice_api.hpp"

namespace velmora::GatewayWiring {

namespace {

std::optional<Credential> resolved(const Credentials& credentials)
{
    try {
        return credentials.resolve();
    } catch (...) {
        return std::nullopt; // an unreadable key file counts as no credential
    }
}

// Called for each question, so a key saved or removed meanwhile counts from the next one.
AskService::SessionProvider sessionProvider(const Parts& p)
{
    // The captures are copies of the shared pointers and of the base URL, because the provider is
    // called long after the Parts reference has ended.
    return [credentials = p.credentials, status = p.credentialStatus, baseURL = p.options->bdkBaseURL,
            transport = p.transport]() -> asio::awaitable<std::optional<BdkSession>> {
        const auto credential = resolved(*credentials);
        // Runs before the early return so that the status also learns of a missing credential. The
        // generation travels with the session and comes back in onCredential, which ties a verdict
        // to the key it was reached with.
        const std::int64_t generation = status->observe(credential);
        if (!credential)
            co_return std::nullopt;
        co_return BdkSession{std::make_shared<HTTPBdkClient>(credential->key, baseURL, transport, callTimeoutMs),
                             generation, credential->key};
    };
}

VoiceDeps voiceDeps(const Parts& p, const std::shared_ptr<AskService>& ask,
                    std::shared_ptr<ConversationService> conversation, std::shared_ptr<LabService> lab)
{
    VoiceDeps d;
    d.admit = [lc = p.lifecycle](std::string token, std::optional<std::string> bot, TokenKind kind,
                                 bool use) -> asio::awaitable<VerifyResult> {
        // Captures live in the lambda object, not in the coroutine's frame. The local copy keeps
        // the lifecycle alive across the co_await even if the callable is destroyed meanwhile; the
        // other callables here that await a service do the same.
        const auto lifecycle = lc;
        co_return co_await lifecycle->admit(std::move(token), std::move(bot), std::nullopt, kind, use);
    };
    d.ask = [a = ask](AskRequest request) -> asio::awaitable<AskResult> {
        const auto service = a;
        co_return co_await service->ask(std::move(request));
    };
    // Goes through the same admit call, but passes the grant's key and session id, where d.admit
    // passes no session, and fixes the kind to ask and use to true.
    d.pin = [lc = p.lifecycle](std::string token, BotGrant grant) -> asio::awaitable<VerifyResult> {
        const auto lifecycle = lc;
        co_return co_await lifecycle->admit(std::move(token), grant.key, grant.sessionId, TokenKind::ask, true);
    };
    d.takeOver = [lc = p.lifecycle](std::string id, std::optional<std::string> bot,
                                    std::function<bool()> condition) -> asio::awaitable<bool> {
        const auto lifecycle = lc;
        co_return co_await lifecycle->takeOver(std::move(id), std::move(bot), std::move(condition));
    };
    d.noteAnswer = [t = p.tokens](std::string id, bool here) -> asio::awaitable<void> {
        const auto tokens = t;
        co_await tokens->noteAnswer(std::move(id), here);
    };
    d.conversation = std::move(conversation);
    d.settings = [c = p.config, s = p.settings]() -> asio::awaitable<Settings> {
        const auto config = c;
        try {
            config->refresh();
        } catch (...) {
            // The configuration as loaded stands.
        }
        Settings settings = config->settings();
        // Publishes what was just read, so the conversation service's next look at the cache sees
        // it.
        s->set(settings);
        co_return settings;
    };
    d.bots = [c = p.config]() -> asio::awaitable<std::vector<Bot>> {
        const auto config = c;
        try {
            // A failed refresh is swallowed here too, and the bots already held are returned.
            config->refresh();
        } catch (...) {
        }
        co_return config->bots();
    };
    // Resolves the key afresh on each call but, unlike the session provider, does not report it to
    // the credential status.
    d.apiKey = [c = p.credentials]() -> asio::awaitable<std::optional<std::string>> {
        const auto credential = resolved(*c);
        co_return credential ? std::optional(credential->key) : std::nullopt;
    };
    d.activity = p.activity;
    d.log = p.log;
    d.now = FileUtil::nowMs;
    d.probeWait = p.options->probeWait;
    d.probeUnitMs = p.options->probeUnitMs;
    d.downloads = p.downloads;
    d.lab = std::move(lab);
    d.maxBodyBytes = maxBodyBytes;
    return d;
}

} // namespace

Services build(const Parts& p)
{
    const GatewayOptions& options = *p.options;

    AskService::Options askOptions;
    askOptions.config = p.config;
    askOptions.state = p.state;
    askOptions.bdk = sessionProvider(p);
    askOptions.log = p.log;
    askOptions.warmMaxPages = warmMaxPages;
    askOptions.traceIdle = options.traceIdle;
    // Suppose a question goes out under generation 3 and a new key is observed as 4 before the
    // answer: the verdict still carries 3, so it cannot mark the new key.
    askOptions.onCredential = [status = p.credentialStatus](std::int64_t generation,
                                                            bool accepted) -> asio::awaitable<void> {
        status->record(generation, accepted, false); // a verdict on an older key is ignored
        co_return;
    };
    auto ask = AskService::create(p.executor, std::move(askOptions));

    ConversationService::Options conversationOptions;
    conversationOptions.ask = [a = ask](AskRequest request) -> asio::awaitable<AskResult> {
        const auto service = a;
        co_return co_await service->ask(std::move(request));
    };
    conversationOptions.log = p.log;
    // Evaluated on each call rather than fixed at build, so a changed idle time applies without a
    // restart once the cache holds it.
    conversationOptions.followupIdleMs = [s = p.settings] { return s->get().followupIdleMs; };
    conversationOptions.stillGranted = [lc = p.lifecycle](std::string id, BotGrant grant) -> asio::awaitable<bool> {
        co_return lc->stillGranted(id, grant);
    };
    conversationOptions.workers = WorkerPool::pool().get_executor();
    auto conversation = ConversationService::create(p.executor, std::move(conversationOptions));

    std::shared_ptr<LabService> lab;
    // Outside lab mode the pointer stays null and is handed to the voice API that way.
    if (options.lab)
        lab = LabService::create(p.executor, options.home.lab(), p.log, {}, options.labUnit);

    auto api = VoiceAPI::create(p.executor, voiceDeps(p, ask, std::move(conversation), std::move(lab)));
    return {std::move(ask), std::move(api)};
}

ControlServer::Handler controlHandler(std::weak_ptr<GatewayHost> host)
{
    return [host = std::move(host)](std::string request) -> asio::awaitable<std::string> {
        // The weak pointer keeps the handler from prolonging the host's life between requests,
        // while this local holds the host until control has finished.
        const auto alive = host.lock();
        if (!alive)
            co_return R"({"error":"stopped"})";
        co_return co_await alive->control(std::move(request));
    };
}

} // namespace velmora::GatewayWiring
