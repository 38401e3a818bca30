// The voice API's smaller endpoints: the bot list, lab steps, wait probes and download links.
#include "gateway/voice_api.hpp"

#include <exception>
#include <utility>

#include "core/ask/messages.hpp"
#include "core/async/wait_time.hpp"
#include "core/async/worker_pool.hpp"
#include "core/conversation/lab_service.hpp"
#include "core/conversation/loop_response.hpp"
#include "core/store/file_util.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/downloads.hpp"
#include "gateway/js_out.hpp"

namespace velmora {

namespace {

// Used where no token record, and so no reply language, is at hand: failed requests and refused
// tokens.
const Messages& english()
{
    return Messages::of(std::nullopt);
}

} // namespace

// Only zhCN has its own text; every other language falls back to the English one.
std::string_view VoiceAPI::labOffText(ReplyLang lang)
{
    if (lang == ReplyLang::zhCN)
        return "实验模式没有打开。请在 Mac 上用 velmora start --lab 启动。";
    return "The lab is off. Start Velmora on the Mac with: velmora start --lab.";
}

// For example "é" becomes "%C3%A9" and a space "%20". The UTF-8 check comes first, so a caller
// gets none for broken bytes and must bring its own fallback, as the download name does.
std::optional<std::string> VoiceAPI::percentEncoded(std::string_view text)
{
    if (!Text::isValidUtf8(text))
        return std::nullopt;
    return Url::percentEncode(text, "!*'()");
}

// Admits the token without marking it used, so fetching the list leaves a pending token pending.
// The answer holds just the key and name of each granted bot that is still configured.
asio::awaitable<VoiceResponse> VoiceAPI::botList(VoiceRequest request)
{
    // Held in the coroutine frame, so the members stay valid across every suspension even if the
    // other owners let go meanwhile.
    const auto self = shared_from_this();
    if (request.method != "GET")
        co_return VoiceResponse::json(405, R"({"error":"method not allowed"})");
    VerifyResult verdict;
    std::exception_ptr error;
    try {
        verdict = co_await d_.admit(request.token, std::nullopt, TokenKind::ask, false);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        log({{"event", "request-error"}, {"error", Log::errorName(error)}, {"kind", "bots"}});
        co_return VoiceResponse::json(500, R"({"error":"internal"})");
    }
    if (!verdict.isOK()) {
        log({{"event", "auth"}, {"outcome", "invalid"}, {"kind", "bots"}});
        count("/v1/bots", "bad-token");
        co_return VoiceResponse::json(401, R"({"error":"bad token"})");
    }
    // Counts as well as checks, and comes after admission, so requests with a refused token never
    // add to a count.
    if (co_await overLimit(verdict.record()->id))
        co_return VoiceResponse::json(429, R"({"error":"rate limited"})");

    std::string body = R"({"bots":[)";
    bool first = true;
    // grantedBots returns a vector of its own, which the loop keeps alive; the full bot list
    // awaited here is gone once this expression ends.
    for (const auto& bot : grantedBots(*verdict.record(), co_await d_.bots())) {
        // The comma goes before each entry but the first, so no granted bots gives {"bots":[]}.
        if (!first)
            body += ',';
        first = false;
        body += JSOut::object({{"key", bot.key}, {"name", bot.name}});
    }
    body += "]}";
    co_return VoiceResponse::json(200, std::move(body));
}

// Every refusal here is a loop reply that ends the run, so the caller can read it like a normal
// step. The checks run in a fixed order: method, body, token, lab present, rate limit.
asio::awaitable<VoiceResponse> VoiceAPI::labStep(VoiceRequest request)
{
    const auto self = shared_from_this();
    if (request.method != "POST")
        co_return loopError(405, english().internalError);

    Body body;
    VerifyResult verdict;
    std::exception_ptr error;
    try {
        body = co_await readBody(request);
        // The token is admitted only once the body has been read as fields, so a malformed or
        // oversized request does not mark a pending token used.
        if (body.kind == Body::Kind::fields)
            verdict = co_await d_.admit(request.token, std::nullopt, TokenKind::lab, true);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        log({{"event", "request-error"}, {"error", Log::errorName(error)}, {"kind", "lab"}});
        co_return loopError(500, english().internalError);
    }
    // The rest of an oversized body stays unread, so the connection cannot carry another request
    // and is closed after the answer.
    if (body.kind == Body::Kind::tooLarge) {
        auto response = loopError(413, english().tooLong);
        response.close = true;
        co_return response;
    }
    if (body.kind == Body::Kind::badJson)
        co_return loopError(400, english().internalError);
    // Has meaning only after both body checks, because a refused body leaves the verdict unfilled.
    if (!verdict.isOK()) {
        log({{"event", "auth"}, {"outcome", "invalid"}, {"kind", "lab"}});
        co_return loopError(401, english().badToken);
    }
    const TokenRecord record = *verdict.record();
    // Comes before the lab check, so this step runs even when the lab turns out to be off.
    co_await takeOver(record, std::nullopt, request.signal);

    const ReplyLang lang = Langs::replyLang(record.siriLang);
    if (!d_.lab)
        co_return loopError(404, labOffText(lang));
    // Answered with 200, unlike the bot list's 429, and in the token's own language.
    if (co_await overLimit(record.id))
        co_return loopError(200, Messages::of(lang).rateLimited);

    const auto& fields = body.fields;
    LabStep step;
    // A run id of another type is ignored and leaves the field at its default; the text below is
    // treated alike.
    if (const JValue* run = field(fields, "run"); run && std::holds_alternative<std::string>(*run))
        step.run = std::get<std::string>(*run);
    // The fallback covers missing or unreadable members only. A "step" of "3" or 3.0 gives 3; a
    // missing "last" gives 10, but a "last" of 2.5 gives -1, not 10.
    step.step = integer(field(fields, "step"), -1);
    step.last = integer(field(fields, "last"), 10);
    if (const JValue* text = field(fields, "text"); text && std::holds_alternative<std::string>(*text))
        step.text = std::get<std::string>(*text);
    step.tokenId = record.id;
    step.lang = lang;
    step.signal = request.signal;
    const LoopResponse response = co_await d_.lab->handle(std::move(step));
    // The caller may have left while the lab worked; the finished step is then dropped instead of
    // sent.
    if (request.signal->isCancelled())
        co_return VoiceResponse::gone();
    co_return VoiceResponse::json(200, JSOut::loop(response));
}

// Holds the request open for the next wait in the step table, then logs whether the caller was
// still there. Successive probes thus show how long a client is willing to wait.
asio::awaitable<VoiceResponse> VoiceAPI::probe(VoiceRequest request)
{
    const auto self = shared_from_this();
    const VerifyResult verdict = co_await d_.admit(request.token, std::nullopt, TokenKind::probe, true);
    if (!verdict.isOK())
        co_return VoiceResponse::text(401, std::string(english().badToken));
    const TokenRecord record = *verdict.record();
    co_await takeOver(record, std::nullopt, request.signal);

    // Advanced before the wait, so probes that overlap get successive steps.
    const int seconds = Catalogs::probeSteps[static_cast<std::size_t>(probeIdx_) % Catalogs::probeSteps.size()];
    // The counter itself never wraps; the modulo above does that, so with three steps the fourth
    // probe starts over at the first.
    ++probeIdx_;
    const double start = d_.now();
    log({{"event", "probe-start"}, {"s", seconds}});
    // With the default unit of 1000 a step of 30 waits 30000 ms; a unit of 10 shortens it to 300
    // ms.
    co_await request.signal->sleep(WaitTime::truncMs(static_cast<double>(seconds) * static_cast<double>(d_.probeUnitMs)));
    // Read once, so the log entry and the answer cannot disagree.
    const bool gone = request.signal->isCancelled();
    LogEvent end{{"event", "probe-end"}, {"s", seconds}, {"delivered", !gone}};
    if (gone)
        end.emplace("client_gave_up_ms", WaitTime::truncMs(d_.now() - start));
    log(std::move(end));
    if (gone)
        co_return VoiceResponse::gone();
    co_return VoiceResponse::text(200, Catalogs::probeText(Langs::replyLang(record.siriLang), seconds));
}

// Needs no token: the id alone picks the link. Without a download store, every id is answered like
// an expired one.
asio::awaitable<VoiceResponse> VoiceAPI::download(std::string id)
{
    const auto self = shared_from_this();
    std::optional<Downloads::Link> link;
    if (d_.downloads)
        link = d_.downloads->take(id); // used up here, whatever follows
    std::optional<std::string> bytes;
    if (link) {
        // The file is read on a worker, so disk access does not hold up the core thread. The path
        // is copied into the job.
        bytes = co_await WorkerPool::run<std::optional<std::string>>([file = link->file]() -> std::optional<std::string> {
            try {
                return FileUtil::readIfExists(file, Downloads::maxFileBytes);
            } catch (...) {
                // A failed read counts as a missing file and ends in the same 404 as an unknown or
                // used link.
                return std::nullopt;
            }
        });
    }
    log({{"event", "download"}, {"outcome", bytes ? "served" : "gone"}});
    if (!bytes)
        co_return VoiceResponse::text(404, std::string(expiredLinkText));

    VoiceResponse response;
    response.status = 200;
    // The fixed plain name serves clients that do not read the encoded form. A link named "My Bot"
    // adds My%20Bot.shortcut, and a name that is not UTF-8 falls back to Velmora.
    response.headers = {
        {"content-type", "application/octet-stream"},
        {"content-disposition", "attachment; filename=\"Velmora.shortcut\"; filename*=UTF-8''"
                                    + percentEncoded(link->name).value_or("Velmora") + ".shortcut"},
        {"cache-control", "no-store"},
        {"x-content-type-options", "nosniff"},
        {"referrer-policy", "no-referrer"},
    };
    response.body = std::move(*bytes);
    co_return response;
}

} // namespace velmora
