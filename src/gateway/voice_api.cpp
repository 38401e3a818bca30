/*
 * Serves the voice endpoints: handle() runs route(), which picks an endpoint from path and method,
 * and turns an escaping exception into a 500. A question passes through ask() in a fixed order:
 * admission of the token, rate limit, the question itself (asked directly, or as one step of a
 * conversation), the activity record, and last the updates to the token after an answer. The
 * request's CancelSignal is checked between these stages. Rate times and run numbers are kept in
 * the object without a lock, so calls must not run in parallel on several threads.
 */
#include "gateway/voice_api.hpp"

#include <cmath>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/ask/messages.hpp"
#include "core/ask/protocol_filter.hpp"
#include "core/conversation/conversation_service.hpp"
#include "core/conversation/loop_response.hpp"
#include "core/store/file_util.hpp"
#include "core/store/json_field.hpp"
#include "core/store/json_text.hpp"
#include "core/store/random.hpp"
#include "core/text/text.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/js_out.hpp"

namespace velmora {

namespace {

// For replies given where the token's own language has not been looked up or is out of reach, such
// as a refused token or a body that is too large.
const Messages& english()
{
    return Messages::of(std::nullopt);
}

// A missing field and one of another type both give nullopt, while an empty string is returned as
// such; callers that treat empty as absent must do that themselves.
std::optional<std::string> stringField(const JFields& fields, std::string_view name)
{
    const JValue* v = VoiceAPI::field(fields, name);
    if (const auto* s = v ? std::get_if<std::string>(v) : nullptr)
        return *s;
    return std::nullopt;
}

// A token without a mode and one with the legacy mode are recorded alike.
std::string_view modeText(const std::optional<ShortcutMode>& mode)
{
    return mode && *mode != ShortcutMode::legacy ? text(*mode) : "legacy";
}

// Drops the fraction, so 2500.7 becomes 2500. A value that has no exact integer form is recorded
// as 0.
std::int64_t truncated(double ms)
{
    return JsonField::exactInteger(std::trunc(ms)).value_or(0);
}

std::optional<std::int64_t> timing(const AskResult& result, const char* name)
{
    const auto it = result.timings.find(name);
    return it == result.timings.end() ? std::nullopt : std::optional(it->second);
}

// The question as the activity database keeps it: trimmed, without protocol traces or secrets,
// cut to the limit in whole scalars.
struct Prepared {
    std::optional<std::string> question;
    bool tooLong = false;
};

// Gives no question when nothing is left after cleaning. A negative limit counts as 0, which
// leaves no question but still sets tooLong for a text that was not empty.
Prepared prepared(std::string_view raw, std::int64_t maxChars, const std::vector<std::string>& redact)
{
    // Cleaning comes before the cut: a secret cut in half would no longer match the strings to
    // redact, and its first part would be stored.
    std::string text = ProtocolFilter::clean(Text::trim(raw), std::nullopt, redact);
    Prepared out;
    const std::int64_t limit = maxChars < 0 ? 0 : maxChars;
    // end is a byte offset that moves one whole scalar at a time. With a limit of 3, "héllo" stops
    // at byte 4 (h, two bytes of é, l), so "hél" is kept and tooLong is set.
    std::size_t end = 0;
    for (std::int64_t n = 0; n < limit && end < text.size(); ++n)
        Text::nextScalar(text, end);
    if (end < text.size()) {
        text.resize(end);
        out.tooLong = true;
    }
    if (!text.empty())
        out.question = std::move(text);
    return out;
}

// Shared by the direct and the conversation path. A timing the result lacks stays empty in the
// record instead of becoming 0.
void fillFromAsk(ActivityRecord& r, const AskResult& result)
{
    r.baselineMs = timing(result, "baseline_ms");
    r.sendMs = timing(result, "sent_ms");
    r.replyMs = timing(result, "reply_ms");
    r.reason = result.reason;
    r.delivery = result.delivery;
    r.interim = result.interim;
}

} // namespace

// An error in the shape a conversation caller parses: the message is what to say, and Next::end
// tells the caller not to send another step.
VoiceResponse loopError(int status, std::string_view message)
{
    const LoopResponse response{std::string(message), "", LoopResponse::Mode::v1, LoopResponse::Next::end, ""};
    return VoiceResponse::json(status, JSOut::loop(response));
}

// The object has to be owned by a shared_ptr from the start, because its coroutines and callbacks
// call shared_from_this(), which throws otherwise.
std::shared_ptr<VoiceAPI> VoiceAPI::create(asio::any_io_executor executor, VoiceDeps deps)
{
    return std::shared_ptr<VoiceAPI>(new VoiceAPI(std::move(executor), std::move(deps)));
}

// Fills in the optional dependencies so that later code can call them unchecked. admit and ask get
// no default, so the caller must supply them; log, activity, takeOver, noteAnswer, pin, probeWait
// and downloads may stay empty and are tested where they are used.
VoiceAPI::VoiceAPI(asio::any_io_executor executor, VoiceDeps deps) : executor_(std::move(executor)), d_(std::move(deps))
{
    if (!d_.now)
        d_.now = FileUtil::nowMs;
    if (!d_.settings)
        d_.settings = []() -> asio::awaitable<Settings> { co_return Settings(); };
    if (!d_.bots)
        d_.bots = []() -> asio::awaitable<std::vector<Bot>> { co_return std::vector<Bot>{}; };
    if (!d_.apiKey)
        d_.apiKey = []() -> asio::awaitable<std::optional<std::string>> { co_return std::nullopt; };
    // Comes last, and uses copies of ask and log, since d_ goes on using its own.
    if (!d_.conversation)
        d_.conversation = ConversationService::create(executor_, {.ask = d_.ask, .log = d_.log});
}

void VoiceAPI::log(LogEvent event) const
{
    if (d_.log)
        d_.log(std::move(event));
}

void VoiceAPI::count(std::string_view endpoint, std::string_view outcome) const
{
    if (d_.activity)
        d_.activity->count(endpoint, outcome);
}

// The pointer leads into fields, so it is valid only while that map lives and keeps the entry.
const JValue* VoiceAPI::field(const JFields& fields, std::string_view name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

// Reads a whole number sent either as a JSON number or as text. " 12 " gives 12; "-1", "1.5",
// "12345" (over four digits), an empty text, a boolean or a missing field give the fallback.
std::int64_t VoiceAPI::integer(const JValue* value, std::int64_t fallback)
{
    if (!value)
        return fallback;
    if (const auto* x = std::get_if<double>(value)) {
        // Unlike the other unusable inputs, a finite number that is not an exact integer gives -1
        // and not the fallback, so 1.5 is never taken for a missing field whose fallback is 0.
        if (!std::isfinite(*x))
            return fallback;
        // Range-checked before any conversion: 2^63 and beyond are not integers here.
        return JsonField::exactInteger(*x).value_or(-1);
    }
    if (const auto* s = std::get_if<std::string>(value)) {
        // At most four digits are accepted, so the sum below cannot exceed 9999 and needs no
        // overflow check.
        const std::string digits = Text::trim(*s);
        if (digits.empty() || digits.size() > 4)
            return fallback;
        std::int64_t n = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return fallback;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return fallback;
}

// Flattens the top level of a JSON object; nullopt means the text is not JSON or not an object.
// Numbers all become double, so 2 and 2.0 are the same to the readers of the fields.
std::optional<JFields> VoiceAPI::parseBody(std::string_view bytes)
{
    std::string text;
    if (Text::isValidUtf8(bytes)) {
        text = bytes;
    } else {
        // Bytes that are not valid UTF-8 are decoded and written again scalar by scalar, so the
        // parser gets valid text and one bad byte does not reject the whole request.
        text.reserve(bytes.size() + 16);
        for (std::size_t pos = 0; pos < bytes.size();)
            Text::appendUtf8(text, Text::nextScalar(bytes, pos));
    }
    // A request without a body counts as one without fields, not as bad JSON.
    if (text.empty())
        text = "{}";
    const auto json = JsonText::parse(text);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    JFields fields;
    for (const auto& [key, value] : json.items()) {
        if (value.is_boolean())
            fields.emplace(key, value.get<bool>());
        else if (value.is_number())
            fields.emplace(key, value.get<double>());
        else if (value.is_string())
            fields.emplace(key, value.get<std::string>());
        else
            fields.emplace(key, JOther{});
    }
    return fields;
}

asio::awaitable<VoiceAPI::Body> VoiceAPI::readBody(const VoiceRequest& request)
{
    const auto bytes = co_await request.readBody(d_.maxBodyBytes);
    if (!bytes)
        co_return Body{Body::Kind::tooLarge, {}};
    auto fields = parseBody(*bytes);
    if (!fields)
        co_return Body{Body::Kind::badJson, {}};
    co_return Body{Body::Kind::fields, std::move(*fields)};
}

// The outermost frame of a request: self keeps the object alive while the coroutine is suspended,
// and whatever route() throws ends here as a logged error and a plain text 500.
asio::awaitable<VoiceResponse> VoiceAPI::handle(VoiceRequest request)
{
    const auto self = shared_from_this();
    // Later code dereferences the signal without a test, so a request that came without one gets a
    // signal of its own.
    if (!request.signal)
        request.signal = std::make_shared<CancelSignal>();
    std::exception_ptr error;
    try {
        co_return co_await route(std::move(request));
    } catch (...) {
        error = std::current_exception();
    }
    log({{"event", "request-error"}, {"error", Log::errorName(error)}});
    co_return VoiceResponse::text(500, std::string(english().internalError));
}

asio::awaitable<VoiceResponse> VoiceAPI::route(VoiceRequest request)
{
    const auto self = shared_from_this();
    // path and target are views into request, so they must not be used once request has been
    // moved. This is why the download branch copies the name first: "/dl/abc" hands on "abc".
    const std::string_view target = request.target;
    const std::string_view path = target.substr(0, target.find('?'));
    const bool get = request.method == "GET";
    if (get && path == "/v1/health")
        co_return VoiceResponse::json(200, R"({"ok":true})");
    if (get && path == "/v1/probe-wait" && d_.probeWait)
        co_return co_await probe(std::move(request));
    if (get && path.starts_with("/dl/") && d_.downloads)
        co_return co_await download(std::string(path.substr(4)));
    if (path == "/v1/lab")
        co_return co_await labStep(std::move(request));
    if (path == "/v1/bots")
        co_return co_await botList(std::move(request));
    // An unknown path is answered 404 whatever its method, which is why this test comes before the
    // one for POST. Probes and downloads that are not configured also end up here.
    if (path != "/v1/ask")
        co_return VoiceResponse::json(404, R"({"error":"not found"})");
    if (request.method != "POST")
        co_return VoiceResponse::json(405, R"({"error":"method not allowed"})");

    auto body = co_await readBody(request);
    switch (body.kind) {
    case Body::Kind::tooLarge: {
        count("/v1/ask", "too-long");
        auto response = VoiceResponse::text(413, std::string(english().tooLong));
        // The body was not taken in full, so the connection cannot be reused for a next request.
        response.close = true;
        co_return response;
    }
    case Body::Kind::badJson:
        count("/v1/ask", "bad-json");
        co_return VoiceResponse::json(400, R"({"error":"bad json"})");
    case Body::Kind::fields:
        break;
    }
    co_return co_await ask(std::move(request), std::move(body.fields));
}

// Counts the use and then compares, so with a limit of 10 the tenth request within the window
// passes and the eleventh is refused. Refused requests are counted too: a caller that keeps trying
// stays over the limit.
asio::awaitable<bool> VoiceAPI::overLimit(std::string tokenId)
{
    const double t = d_.now();
    auto& times = recent_[tokenId];
    std::erase_if(times, [t](double at) { return !(t - at < rateWindowMs); });
    times.push_back(t);
    // Taken before the co_await, because other requests of the same token may change the list
    // while the settings are being read.
    const std::size_t held = times.size();
    const Settings settings = co_await d_.settings();
    co_return static_cast<std::int64_t>(held) > settings.rateLimitPerMin;
}

// Maps a run's text id to a small number for the activity records. Only a first step may introduce
// a run; a later step of an unknown or forgotten run gets no number.
std::optional<std::int64_t> VoiceAPI::runNumber(const std::string& run, bool start)
{
    if (const auto it = runNumbers_.find(run); it != runNumbers_.end())
        return it->second;
    if (!start || run.empty())
        return std::nullopt;
    const std::int64_t number = ++nextRun_;
    runNumbers_.emplace(run, number);
    // runOrder_ lists the keys of runNumbers_ from oldest to newest, and both must change
    // together. When the list is full the run registered first is forgotten, even if it was used
    // recently.
    if (runOrder_.size() >= rememberedRuns) {
        runNumbers_.erase(runOrder_.front());
        runOrder_.pop_front();
    }
    runOrder_.push_back(run);
    return number;
}

// Acts only on tokens still pending when the request was admitted. A failure is logged and goes no
// further, so the answer already obtained still reaches the caller.
asio::awaitable<void> VoiceAPI::takeOver(const TokenRecord& record, std::optional<std::string> bot,
                                         std::shared_ptr<CancelSignal> signal)
{
    if (record.state != TokenState::pending || !d_.takeOver)
        co_return;
    std::exception_ptr error;
    try {
        // The callback lets the store ask again, at the moment it chooses, whether the caller is
        // still there; it holds its own reference to the signal.
        const bool changed = co_await d_.takeOver(record.id, std::move(bot),
                                                  [signal] { return !signal->isCancelled(); });
        if (changed)
            log({{"event", "token-takeover"}, {"token", record.id}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        log({{"event", "token-takeover-error"}, {"error", Log::errorName(error)}});
}

asio::awaitable<void> VoiceAPI::noteAnswer(const TokenRecord& record, const VoiceRequest& request)
{
    if (!d_.noteAnswer || request.signal->isCancelled())
        co_return;
    std::exception_ptr error;
    try {
        co_await d_.noteAnswer(record.id, request.here);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        log({{"event", "token-answer-note-error"}, {"error", Log::errorName(error)}});
}

// Keeps the bots whose session is still the one granted: a bot that has the granted key but
// another sessionId is left out. The result follows the order of the grants, not of bots.
std::vector<Bot> VoiceAPI::grantedBots(const TokenRecord& record, const std::vector<Bot>& bots)
{
    // Keys and pointers refer to elements of bots, so that vector must not change while the map is
    // in use.
    std::map<std::string_view, const Bot*> byKey;
    for (const auto& bot : bots)
        byKey.emplace(bot.key, &bot); // the first of a key wins
    std::vector<Bot> out;
    for (const auto& grant : record.bots) {
        const auto it = byKey.find(grant.key);
        if (it != byKey.end() && it->second->sessionId == grant.sessionId)
            out.push_back(*it->second);
    }
    return out;
}

// A check to be made later, while a question is under way. It passes false to admit so that
// looking does not mark the token used, and an error counts as not granted. The captures live in
// the function object, so the caller must keep that object until the awaited check has finished.
std::function<asio::awaitable<bool>()> VoiceAPI::stillGranted(const std::string& token, const BotGrant& grant)
{
    return [self = shared_from_this(), token, grant]() -> asio::awaitable<bool> {
        try {
            const auto v = co_await self->d_.admit(token, grant.key, TokenKind::ask, false);
            co_return v.isOK() && v.bot() == grant;
        } catch (...) {
            co_return false;
        }
    };
}

// The two operations a conversation needs when the user picks the bot by voice: list the choices,
// then pin one. Both admit the token anew, so a token withdrawn between steps yields no choices
// and no pin.
EntryContext VoiceAPI::entryContext(const std::string& token)
{
    EntryContext entry;
    entry.choices = [self = shared_from_this(), token]() -> asio::awaitable<std::vector<EntryChoice>> {
        VerifyResult v;
        try {
            v = co_await self->d_.admit(token, std::nullopt, TokenKind::ask, false);
        } catch (...) {
            co_return std::vector<EntryChoice>{};
        }
        if (!v.isOK())
            co_return std::vector<EntryChoice>{};
        const auto bots = co_await self->d_.bots();
        std::vector<EntryChoice> choices;
        for (const auto& bot : grantedBots(*v.record(), bots))
            choices.push_back(EntryChoice::from(bot));
        co_return choices;
    };
    entry.pin = [self = shared_from_this(), token](BotGrant grant) -> asio::awaitable<bool> {
        const auto admitted = [&grant](const VerifyResult& v) { return v.isOK() && v.bot() == grant; };
        try {
            if (self->d_.pin)
                co_return admitted(co_await self->d_.pin(token, grant));
            // Without a pin operation this takes two calls: the first only checks the grant, the
            // second marks the token used. Marking straight away would use up the token even when
            // the grant does not match.
            if (!admitted(co_await self->d_.admit(token, grant.key, TokenKind::ask, false)))
                co_return false;
            co_return admitted(co_await self->d_.admit(token, grant.key, TokenKind::ask, true));
        } catch (...) {
            co_return false;
        }
    };
    return entry;
}

asio::awaitable<VoiceResponse> VoiceAPI::ask(VoiceRequest request, JFields fields)
{
    const auto self = shared_from_this();
    // Only the text "2" selects the conversation protocol; the number 2 is not a string field and
    // leads to the plain text path.
    const bool loop = stringField(fields, "v") == "2";
    const double start = d_.now();
    std::optional<std::string> bot = stringField(fields, "bot");
    if (bot && bot->empty())
        bot.reset();
    const std::int64_t step = integer(field(fields, "step"), -1);
    const std::string text = stringField(fields, "text").value_or("");
    // Gives one message in the form the caller expects: a JSON loop reply that ends the
    // conversation, or plain text.
    const auto fail = [loop](int status, std::string_view message) {
        return loop ? loopError(status, message) : VoiceResponse::text(status, std::string(message));
    };

    // Admission; a token of one bot asked without naming it is marked used by the second call,
    // except an entry Shortcut's, which is marked used only once a spoken choice is pinned.
    VerifyResult verdict;
    std::exception_ptr admitError;
    try {
        verdict = co_await d_.admit(request.token, bot, TokenKind::ask, bot.has_value());
        if (verdict.isOK() && verdict.bot() && !bot && !(loop && verdict.record()->mode == ShortcutMode::entry))
            verdict = co_await d_.admit(request.token, std::nullopt, TokenKind::ask, true);
    } catch (...) {
        admitError = std::current_exception();
    }
    if (admitError) {
        // A plain caller can be left to the 500 in handle(), but that is plain text, so a
        // conversation gets its loop-shaped error here.
        if (!loop)
            std::rethrow_exception(admitError);
        log({{"event", "request-error"}, {"error", Log::errorName(admitError)}, {"kind", "conversation"}});
        co_return loopError(500, english().internalError);
    }
    if (verdict.which() == VerifyResult::Case::invalid) {
        log({{"event", "auth"}, {"outcome", "invalid"}});
        count("/v1/ask", "bad-token");
        co_return fail(401, english().badToken);
    }
    // A plain request needs one definite bot, so a token that leaves the choice open is refused
    // here. From this point grant is set whenever loop is false, and the direct path below
    // dereferences it on that ground.
    if (verdict.which() == VerifyResult::Case::forbidden || (!loop && !verdict.bot())) {
        log({{"event", "auth"}, {"outcome", "forbidden"}});
        count("/v1/ask", "forbidden");
        co_return fail(403, english().forbiddenBot);
    }
    const TokenRecord record = *verdict.record();
    std::optional<BotGrant> grant = verdict.bot();
    if (loop && !bot && record.mode == ShortcutMode::entry)
        grant.reset(); // the user chooses the bot by voice

    const ReplyLang lang = Langs::replyLang(record.siriLang);
    const Messages& messages = Messages::of(lang);
    std::map<std::string, std::string, std::less<>> names;
    for (auto& b : co_await d_.bots())
        names.emplace(b.key, std::move(b.name));
    // An absent key or a bot that no longer exists gives no name, and the record is still written.
    const auto nameOf = [&names](const std::optional<std::string>& key) -> std::optional<std::string> {
        const auto it = key ? names.find(*key) : names.end();
        return it == names.end() ? std::nullopt : std::optional(it->second);
    };
    // The strings removed from the questions and spoken texts that go into the activity records.
    std::vector<std::string> redact;
    if (auto key = co_await d_.apiKey())
        redact.push_back(std::move(*key));
    redact.push_back(request.token);
    const Settings settings = co_await d_.settings();

    // Called once the outcome is known, because the duration is measured at the call: a start of
    // 1000 and a clock of 3500.7 give 2500 ms.
    const auto newRecord = [&]() {
        ActivityRecord r;
        r.id = Random::hex(8);
        r.at = start;
        r.durationMs = truncated(d_.now() - start);
        r.tokenId = record.id;
        r.label = record.label;
        r.mode = std::string(modeText(record.mode));
        r.siriLang = record.siriLang;
        return r;
    };

    // A conversation is counted once, at step 0, so that its later steps are not cut off by the
    // limit halfway through.
    if (!loop || step == 0) {
        if (co_await overLimit(record.id)) {
            if (d_.activity) {
                auto r = newRecord();
                if (grant) {
                    r.botKey = grant->key;
                    r.botName = nameOf(grant->key);
                }
                if (loop)
                    r.step = step;
                r.spoken = ProtocolFilter::clean(messages.rateLimited, std::nullopt, redact);
                r.outcome = "rate-limited";
                d_.activity->add(std::move(r));
            }
            // Sent with status 200 so that the caller gets it as an ordinary reply, in the token's
            // language.
            co_return fail(200, messages.rateLimited);
        }
    }
    if (request.signal->isCancelled())
        co_return VoiceResponse::gone();

    if (loop) {
        ConversationStep s;
        s.run = stringField(fields, "run").value_or("");
        s.step = step;
        s.last = integer(field(fields, "last"), 0);
        s.text = text;
        s.prompt = stringField(fields, "prompt").value_or("");
        // The step gets either a fixed bot or the means to choose one. Besides entry tokens, a
        // token of several bots used without naming one also takes the second way.
        if (grant) {
            s.botKey = grant->key;
            s.sessionId = grant->sessionId;
        } else {
            s.entry = entryContext(request.token);
        }
        s.tokenId = record.id;
        s.lang = lang;
        s.signal = request.signal;
        s.redact = {request.token};
        const StepReply reply = co_await d_.conversation->step(std::move(s));
        // Looked up even when nothing will be recorded, so that a run is registered at step 0 and
        // its later steps find the number. The id comes from the reply, not from the request.
        const auto run = runNumber(reply.response.run, step == 0);
        // Recorded before the check for cancellation, so a step whose caller has left in the
        // meantime still appears in the activity.
        if (d_.activity && reply.activity) {
            const StepActivity& a = *reply.activity;
            auto r = newRecord();
            r.botKey = a.botKey;
            r.botName = a.botName ? a.botName : nameOf(a.botKey);
            r.run = run;
            r.step = step;
            if (a.question) {
                auto q = prepared(*a.question, settings.maxQuestionChars, redact);
                r.question = std::move(q.question);
                r.tooLong = q.tooLong;
            }
            r.spoken = ProtocolFilter::clean(reply.response.say, std::nullopt, redact);
            r.outcome = a.outcome;
            if (a.ask)
                fillFromAsk(r, *a.ask);
            d_.activity->add(std::move(r));
        }
        if (request.signal->isCancelled())
            co_return VoiceResponse::gone();
        // The token's state changes only after a real answer, and only if the caller was still
        // there to receive it.
        if (reply.activity && reply.activity->outcome == "answered") {
            co_await takeOver(record, reply.activity->botKey, request.signal);
            co_await noteAnswer(record, request);
        }
        co_return VoiceResponse::json(200, JSOut::loop(reply.response));
    }

    AskRequest question;
    question.botKey = grant->key;
    question.sessionId = grant->sessionId;
    question.text = text;
    question.lang = lang;
    // Only the JSON value true makes this a test; "true" or 1 does not.
    question.test = [&] {
        const JValue* v = field(fields, "test");
        const bool* b = v ? std::get_if<bool>(v) : nullptr;
        return b && *b;
    }();
    question.signal = request.signal;
    question.redact = {request.token};
    // The grant was checked at admission, but the question may take a while, so the asking side
    // gets a way to check it again.
    question.stillGranted = stillGranted(request.token, *grant);
    const AskResult result = co_await d_.ask(std::move(question));
    if (d_.activity) {
        auto r = newRecord();
        r.botKey = grant->key;
        r.botName = nameOf(grant->key);
        auto q = prepared(text, settings.maxQuestionChars, redact);
        r.question = std::move(q.question);
        r.tooLong = q.tooLong;
        r.spoken = ProtocolFilter::clean(result.text, std::nullopt, redact);
        r.outcome = result.outcome;
        fillFromAsk(r, result);
        d_.activity->add(std::move(r));
    }
    if (request.signal->isCancelled())
        co_return VoiceResponse::gone();
    if (result.outcome == "answered") {
        co_await takeOver(record, grant->key, request.signal);
        co_await noteAnswer(record, request);
    }
    // Outcomes other than "answered" also go out with status 200, their text being what the caller
    // is to be told.
    co_return VoiceResponse::text(200, result.text);
}

} // namespace velmora
