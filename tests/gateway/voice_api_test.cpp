/*
 * Sends hand-built requests through VoiceAPI's handler and checks the reply together with what it
 * left behind: log events, activity records, counts, token take-overs and pins. Admission, engine
 * and settings are lambdas over the fixture's members, which note their calls and read the current
 * values, so a test steers the API by changing a member between requests. Coroutines run to
 * completion on one io_context in the test's thread, and time moves only when a test moves the
 * clock. The probe switch and the lab are copied when the API is built, so changing them needs a
 * new one.
 */
#include "gateway/voice_api.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/ask/messages.hpp"
#include "core/async/core_loop.hpp"
#include "core/conversation/lab_service.hpp"
#include "core/store/file_util.hpp"
#include "core/text/text.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/downloads.hpp"
#include "support/loop_driver.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The start of the test clock in milliseconds, a whole number well within what a double holds
// exactly, so sums such as t0 + 60000 compare without rounding.
constexpr double t0 = 1'700'000'000'000.0;
const Messages& en = Messages::of(std::nullopt);

// Builds a pending token, the state in which a first answer may take it over. The label is made
// from r.id because the parameter has already been moved from.
TokenRecord token(std::string id, std::vector<BotGrant> grants, std::optional<ShortcutMode> mode = ShortcutMode::single,
                  TokenKind kind = TokenKind::ask, std::optional<std::string> siriLang = std::nullopt)
{
    TokenRecord r;
    r.id = std::move(id);
    r.bots = std::move(grants);
    r.label = "Ask " + r.id;
    r.state = TokenState::pending;
    r.mode = mode;
    r.kind = kind;
    r.siriLang = std::move(siriLang);
    return r;
}

// The reply is put together as text because a json object would sort its members, while the API's
// order is say, ask, mode, next, run. Only the message goes through dump(), for its escaping.
std::string loopText(std::string_view message)
{
    return R"({"say":)" + json(message).dump() + R"(,"ask":"","mode":"v1","next":"end","run":""})";
}

// Admission, engines and stores played by the test: tokens are looked up by their text (the real
// admission compares hashes); every call is noted.
class VoiceAPITest : public ::testing::Test {
protected:
    // One admission call as the API made it. The use flag tells whether the call also marks the
    // token used, which the tests check as closely as the token and bot.
    struct Admission {
        std::string token;
        std::optional<std::string> bot;
        TokenKind kind;
        bool use;
        bool operator==(const Admission&) const = default;
    };

    test::TempDir tmp;
    asio::io_context ctx;
    double clock = t0;
    std::vector<LogEvent> events;
    std::vector<Bot> bots{{.key = "a", .name = "Anna", .sessionId = "1"}, {.key = "b", .name = "Bob", .sessionId = "2"}};
    Settings settings;
    std::optional<std::string> apiKey = "sk-the-api-key-0123";
    // The key is the text a caller sends; the record holds the id that may appear in logs and
    // records. A grant pairs a bot's key with a session id, and it counts only while the bot still
    // has that session.
    std::map<std::string, TokenRecord> tokens{
        {"tok-one-bot-000001", token("000000000001", {{"a", "1"}})},
        {"tok-two-bots-00002", token("000000000002", {{"a", "1"}, {"b", "2"}})},
        {"tok-entry-00000003", token("000000000003", {{"a", "1"}, {"b", "2"}}, ShortcutMode::entry)},
        {"tok-lab-0000000004", token("000000000004", {}, std::nullopt, TokenKind::lab, "zh-CN")},
        {"tok-probe-00000005", token("000000000005", {}, std::nullopt, TokenKind::probe, "de-DE")},
        {"tok-german-0000006", token("000000000006", {{"a", "1"}}, ShortcutMode::single, TokenKind::ask, "de-DE")},
    };
    std::vector<Admission> admissions;
    std::vector<std::pair<std::string, BotGrant>> pins;
    bool admissionFails = false;
    std::vector<AskRequest> asked;
    // Runs inside the engine call, after the request is noted and before the answer is returned.
    // Tests use it to cancel the caller or to let time pass during an answer.
    std::function<void(const AskRequest&)> whileAsking;
    AskResult answer{.text = "It is noon.", .outcome = "answered", .timings = {{"baseline_ms", 3}, {"reply_ms", 900}}};
    std::vector<std::pair<std::string, std::optional<std::string>>> takeOvers;
    std::vector<std::pair<std::string, bool>> notes;
    // The initializer uses ctx and tmp, so both have to stay declared above it. The clock is read
    // through this, so records follow the time a test sets.
    std::shared_ptr<ActivityStore> activity = ActivityStore::create(
        ctx.get_executor(), {tmp / "Activity", [this] { return clock; }, [](const fs::path&) { return true; }, {}});
    std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>(Downloads::linkTTLms, [this] { return clock; });
    // Null means the lab is off; a test turns it on by creating the service and resetting api.
    std::shared_ptr<LabService> lab;
    bool probeWait = false;
    std::shared_ptr<VoiceAPI> api;

    void SetUp() override { run(activity->open()); }

    // An unknown text and a token of another kind both give invalid, so a probe token cannot ask.
    // A named bot has to be among the grants, or the result is forbidden. With no bot named, a
    // grant comes back only if there is exactly one: a token for "a" and "b" is admitted without a
    // grant, and the caller of admit has to decide what to do.
    VerifyResult admit(const std::string& text, const std::optional<std::string>& bot, TokenKind kind)
    {
        const auto it = tokens.find(text);
        if (it == tokens.end() || it->second.effectiveKind() != kind)
            return VerifyResult::invalid();
        const auto& grants = it->second.bots;
        if (bot) {
            for (const auto& g : grants)
                if (g.key == *bot)
                    return VerifyResult::ok(it->second, g);
            return VerifyResult::forbidden();
        }
        return VerifyResult::ok(it->second, grants.size() == 1 ? std::optional(grants.front()) : std::nullopt);
    }

    // Builds the dependencies afresh. The lambdas capture this and read the members at call time,
    // while probeWait, activity, downloads and lab are copied here once.
    VoiceDeps deps()
    {
        VoiceDeps d;
        d.admit = [this](std::string t, std::optional<std::string> bot, TokenKind kind,
                         bool use) -> asio::awaitable<VerifyResult> {
            // The call is noted before the failure is thrown, so a failing admission still shows
            // in the list.
            admissions.push_back({t, bot, kind, use});
            if (admissionFails)
                throw FileUtil::FileError("timed out waiting for config.json.lock");
            co_return admit(t, bot, kind);
        };
        d.ask = [this](AskRequest r) -> asio::awaitable<AskResult> {
            asked.push_back(r);
            if (whileAsking)
                whileAsking(r);
            co_return answer;
        };
        // Pinning is noted and then answered like an ask admission for the pinned bot, without
        // changing the stored token.
        d.pin = [this](std::string t, BotGrant grant) -> asio::awaitable<VerifyResult> {
            pins.emplace_back(t, grant);
            co_return admit(t, grant.key, TokenKind::ask);
        };
        d.takeOver = [this](std::string id, std::optional<std::string> bot,
                            std::function<bool()> condition) -> asio::awaitable<bool> {
            // Noted before the condition is evaluated, so an entry means that a take-over was
            // tried, not that its condition held.
            takeOvers.emplace_back(id, bot);
            co_return condition();
        };
        d.noteAnswer = [this](std::string id, bool here) -> asio::awaitable<void> {
            notes.emplace_back(id, here);
            co_return;
        };
        d.settings = [this]() -> asio::awaitable<Settings> { co_return settings; };
        d.bots = [this]() -> asio::awaitable<std::vector<Bot>> { co_return bots; };
        d.apiKey = [this]() -> asio::awaitable<std::optional<std::string>> { co_return apiKey; };
        d.activity = activity;
        d.log = [this](LogEvent e) { events.push_back(std::move(e)); };
        d.now = [this] { return clock; };
        d.probeWait = probeWait;
        // One millisecond per unit, so a probe step of 58 takes about 58 ms of real time.
        d.probeUnitMs = 1;
        d.downloads = downloads;
        d.lab = lab;
        return d;
    }

    // Built at first use, so a test can set probeWait or lab beforehand. To change them later it
    // resets api, and the next call builds a new one from deps().
    VoiceAPI& voice()
    {
        if (!api)
            api = VoiceAPI::create(ctx.get_executor(), deps());
        return *api;
    }

    template <class T>
    T run(asio::awaitable<T> work)
    {
        return runBlocking(ctx, std::move(work));
    }
    void run(asio::awaitable<void> work) { runBlocking(ctx, std::move(work)); }

    // Makes a request from a caller on this machine with a cancel signal of its own. The body sits
    // in the closure of the reading coroutine, so the request has to stay alive until the read has
    // finished.
    static VoiceRequest request(std::string method, std::string target, std::string tokenText = "",
                                std::string body = "")
    {
        VoiceRequest r;
        r.method = std::move(method);
        r.target = std::move(target);
        r.token = std::move(tokenText);
        // A body longer than the caller's limit gives nullopt rather than a cut text; one of
        // exactly the limit is returned whole.
        r.readBody = [body = std::move(body)](std::int64_t max) -> asio::awaitable<std::optional<std::string>> {
            if (static_cast<std::int64_t>(body.size()) > max)
                co_return std::nullopt;
            co_return body;
        };
        r.signal = std::make_shared<CancelSignal>();
        r.here = true;
        return r;
    }

    VoiceResponse send(VoiceRequest r) { return run(voice().handle(std::move(r))); }
    VoiceResponse ask(const std::string& tokenText, const json& body)
    {
        return send(request("POST", "/v1/ask", tokenText, body.dump()));
    }

    // The newest record comes first, which is why the tests look at front() after a request.
    std::vector<ActivityRecord> records() { return run(activity->recent(1000)); }
    std::vector<ActivityCount> counts() { return run(activity->counts()); }
    // Gives the matching events as encoded lines, with members in alphabetical order and a newline
    // at the end, so tests can compare them to the byte. An event without a text under "event"
    // would throw here.
    std::vector<std::string> eventsNamed(std::string_view name) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (std::get<std::string>(e.at("event").value()) == name)
                out.push_back(Log::encodeLine(e));
        return out;
    }
};

TEST_F(VoiceAPITest, RouteTable)
{
    probeWait = false;
    // Paths match exactly, with letter case and a trailing slash counting, while the query is
    // ignored. A wrong method is 404 on the health and download paths but 405 on ask, bots and
    // lab. No token is sent, so a 401 shows that the route was found and admission was reached.
    struct Case {
        std::string method;
        std::string target;
        int status;
        std::string body;
    } cases[] = {
        {"GET", "/v1/health", 200, R"({"ok":true})"},
        {"GET", "/v1/health?x=1&y", 200, R"({"ok":true})"},
        {"POST", "/v1/health", 404, R"({"error":"not found"})"},
        {"GET", "/v1/Health", 404, R"({"error":"not found"})"},
        {"GET", "/v1/health/", 404, R"({"error":"not found"})"},
        {"GET", "/v1/probe-wait", 404, R"({"error":"not found"})"},
        {"GET", "/dl", 404, R"({"error":"not found"})"},
        {"GET", "/dl/", 404, std::string(VoiceAPI::expiredLinkText)},
        {"POST", "/dl/abc", 404, R"({"error":"not found"})"},
        {"DELETE", "/v1/lab", 405, loopText(en.internalError)},
        {"POST", "/v1/bots", 405, R"({"error":"method not allowed"})"},
        {"GET", "/v1/bots", 401, R"({"error":"bad token"})"},
        {"GET", "/v1/ask", 405, R"({"error":"method not allowed"})"},
        {"POST", "/v1/ask?v=2", 401, std::string(en.badToken)},
    };
    for (const auto& c : cases) {
        const auto r = send(request(c.method, c.target));
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
        EXPECT_EQ(r.body, c.body) << c.method << " " << c.target;
        EXPECT_FALSE(r.close) << c.method << " " << c.target;
    }
    EXPECT_EQ(send(request("GET", "/v1/health")).headers,
              (std::map<std::string, std::string>{{"cache-control", "no-store"},
                                                  {"content-type", "application/json; charset=utf-8"}}));

    // With the probe on, only GET reaches it.
    probeWait = true;
    // The existing API copied the switch while it was off; only a new one sees it on.
    api.reset();
    EXPECT_EQ(send(request("POST", "/v1/probe-wait")).status, 404);
    EXPECT_EQ(send(request("GET", "/v1/probe-wait")).status, 401);
}

TEST_F(VoiceAPITest, BodiesOverTheLimitOrNotObjects)
{
    // Exactly the limit is read (and reaches admission); one byte more is refused and closes.
    std::string body = R"({"text":")";
    // The opening is 9 bytes and the closing 2, so 16373 letters bring the body to 16384.
    body += std::string(16384 - body.size() - 2, 'x') + "\"}";
    ASSERT_EQ(body.size(), 16384u);
    EXPECT_EQ(send(request("POST", "/v1/ask", "nobody", body)).status, 401);
    // The extra byte is a space, which JSON would accept, so the size alone can be the reason for
    // the refusal.
    const auto tooLarge = send(request("POST", "/v1/ask", "nobody", body + " "));
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.body, en.tooLong);
    EXPECT_TRUE(tooLarge.close);

    // Nesting as deep as the limit allows is refused before anything walks it.
    const std::string nested = R"({"text":"hi","x":)" + test::deeplyNested(16000) + "}";
    // An array, a bare string, a number, an open brace, trailing text and deep nesting: what is
    // not a single complete object of modest depth gets the same 400.
    for (const std::string& bad : {std::string("[]"), std::string("\"text\""), std::string("12"), std::string("{"),
                                   std::string("{\"a\":1}x"), nested}) {
        const auto r = send(request("POST", "/v1/ask", "nobody", bad));
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(r.body, R"({"error":"bad json"})") << bad;
    }
    EXPECT_EQ(send(request("POST", "/v1/ask", "nobody", "")).status, 401) << "an empty body is {}";
    // Admission saw the full-size body and the empty one. The oversized and malformed ones were
    // refused before the token was looked at.
    EXPECT_EQ(admissions.size(), 2u);

    // The lab applies the same limit but answers in the loop format, so that its Shortcut has
    // something to say.
    const auto lab = send(request("POST", "/v1/lab", "nobody", body + " "));
    EXPECT_EQ(lab.status, 413);
    EXPECT_EQ(lab.body, loopText(en.tooLong));
    EXPECT_TRUE(lab.close);
    EXPECT_EQ(send(request("POST", "/v1/lab", "nobody", "[1]")).body, loopText(en.internalError));

    // Counted for /v1/ask only: one too long, six bad, one unknown token.
    std::map<std::string, std::int64_t> counted;
    // Rows sharing an endpoint and outcome are added up, so the comparison doesn't depend on how
    // the store splits its counts.
    for (const auto& c : counts())
        counted[c.endpoint + " " + c.outcome] += c.count;
    EXPECT_EQ(counted, (std::map<std::string, std::int64_t>{
                           {"/v1/ask bad-json", 6}, {"/v1/ask bad-token", 2}, {"/v1/ask too-long", 1}}));
}

TEST_F(VoiceAPITest, BodyMembers)
{
    // A stray byte does not make the JSON bad: it becomes U+FFFD.
    const auto fields = VoiceAPI::parseBody("{\"text\":\"caf\xC3\xA9 \xFF!\",\"v\":2,\"t\":true,\"n\":null,\"o\":{}}");
    ASSERT_TRUE(fields);
    EXPECT_EQ(std::get<std::string>(fields->at("text")), "caf\xC3\xA9 \xEF\xBF\xBD!");
    // Numbers arrive as doubles, and null and objects both collapse into JOther: the API can tell
    // that such a member was present but not what it held.
    EXPECT_EQ(fields->at("v"), JValue(2.0));
    EXPECT_EQ(fields->at("t"), JValue(true));
    EXPECT_EQ(fields->at("n"), JValue(JOther{}));
    EXPECT_EQ(fields->at("o"), JValue(JOther{}));

    // "v": 2 as a number is a single question.
    EXPECT_EQ(ask("tok-one-bot-000001", {{"v", 2}, {"text", "Hi"}}).body, "It is noon.");
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(VoiceAPITest, IntegerMembers)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A string counts if, once trimmed, it is one to four ASCII digits: "9999" is read, "12345"
    // gives the fallback 99. A whole number within 64 bits is taken as it is, while a fraction or
    // a finite number out of range gives -1. NaN, the infinities, other types and a missing member
    // give the fallback. The value 9223372036854775808.0 is one above the largest 64-bit integer,
    // so it gives -1, but its negative fits exactly.
    struct Case {
        std::optional<JValue> value;
        std::int64_t expected;
    } cases[] = {
        {JValue(std::string("0007")), 7},
        {JValue(std::string(" 12 \n")), 12},
        {JValue(std::string("9999")), 9999},
        {JValue(std::string("12345")), 99},
        {JValue(std::string("-3")), 99},
        {JValue(std::string("+3")), 99},
        {JValue(std::string("1.5")), 99},
        {JValue(std::string("")), 99},
        {JValue(std::string("\xD9\xA3")), 99}, // an Arabic-Indic digit
        {JValue(3.0), 3},
        {JValue(-4.0), -4},
        {JValue(2.5), -1},
        {JValue(1e300), -1},
        {JValue(9223372036854775808.0), -1},
        {JValue(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
        {JValue(nan), 99},
        {JValue(inf), 99},
        {JValue(-inf), 99},
        {JValue(true), 99},
        {JValue(JOther{}), 99},
        {std::nullopt, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceAPI::integer(c.value ? &*c.value : nullptr, 99), c.expected)
            << (c.value ? json(std::visit([](const auto& v) -> json {
                             // JOther holds no value that could be turned into JSON, so the
                             // failure message prints it as null.
                             if constexpr (std::is_same_v<std::decay_t<decltype(v)>, JOther>)
                                 return nullptr;
                             else
                                 return v;
                         }, *c.value)).dump()
                        : "none");
}

TEST_F(VoiceAPITest, Admission)
{
    using K = TokenKind;
    // A named bot is admitted and marked used in one call. Without a name the first call leaves
    // the token unused, and a second one marks it once the single grant has settled the bot. With
    // two grants and no name there is no second call. An empty "bot" counts as none.
    struct Case {
        std::string name;
        std::string tokenText;
        json body;
        int status;
        std::string response;
        std::vector<Admission> admissions;
        std::string logged; // the "auth" outcome, if any
    } cases[] = {
        {"one bot, none named: asked and marked used",
         "tok-one-bot-000001",
         {{"text", "Hi"}},
         200,
         "It is noon.",
         {{"tok-one-bot-000001", std::nullopt, K::ask, false}, {"tok-one-bot-000001", std::nullopt, K::ask, true}},
         ""},
        {"named bot: marked used at once",
         "tok-two-bots-00002",
         {{"bot", "b"}, {"text", "Hi"}},
         200,
         "It is noon.",
         {{"tok-two-bots-00002", "b", K::ask, true}},
         ""},
        {"two bots, none named",
         "tok-two-bots-00002",
         {{"bot", ""}, {"text", "Hi"}},
         403,
         std::string(en.forbiddenBot),
         {{"tok-two-bots-00002", std::nullopt, K::ask, false}},
         "forbidden"},
        {"named bot not granted",
         "tok-one-bot-000001",
         {{"bot", "b"}},
         403,
         std::string(en.forbiddenBot),
         {{"tok-one-bot-000001", "b", K::ask, true}},
         "forbidden"},
        {"unknown token", "nope", {{"bot", "a"}}, 401, std::string(en.badToken), {{"nope", "a", K::ask, true}}, "invalid"},
        {"a probe token asks",
         "tok-probe-00000005",
         json::object(),
         401,
         std::string(en.badToken),
         {{"tok-probe-00000005", std::nullopt, K::ask, false}},
         "invalid"},
        {"loop step, bot not granted",
         "tok-one-bot-000001",
         {{"v", "2"}, {"bot", "b"}, {"step", "0"}},
         403,
         loopText(en.forbiddenBot),
         {{"tok-one-bot-000001", "b", K::ask, true}},
         "forbidden"},
        {"loop step, unknown token",
         "nope",
         {{"v", "2"}, {"step", "0"}},
         401,
         loopText(en.badToken),
         {{"nope", std::nullopt, K::ask, false}},
         "invalid"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the comparisons see this request alone; the activity
        // counts run on and are checked after the loop.
        admissions.clear();
        events.clear();
        const auto r = ask(c.tokenText, c.body);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.body, c.response) << c.name;
        EXPECT_EQ(admissions, c.admissions) << c.name;
        const auto auth = eventsNamed("auth");
        EXPECT_EQ(auth.size(), c.logged.empty() ? 0u : 1u) << c.name;
        if (!auth.empty())
            EXPECT_NE(auth[0].find("\"outcome\":\"" + c.logged + "\""), std::string::npos) << auth[0];
    }
    std::map<std::string, std::int64_t> counted;
    for (const auto& c : counts())
        counted[c.outcome] += c.count;
    // Three refusals of each kind over the whole table, the loop steps included. The two answered
    // questions add nothing, since they become records instead.
    EXPECT_EQ(counted, (std::map<std::string, std::int64_t>{{"bad-token", 3}, {"forbidden", 3}}));
    for (const auto& e : events)
        EXPECT_EQ(Log::encodeLine(e).find("tok-"), std::string::npos) << "a token was logged";
}

TEST_F(VoiceAPITest, SingleQuestionReachesTheEngineAndIsRecorded)
{
    const std::string tokenText = "tok-german-0000006";
    // The text carries both the API key and the caller's own token, and outer spaces, to show what
    // the stored question leaves out. The string "1" for v still means a single question.
    const auto r = ask(tokenText, {{"bot", "a"}, {"text", "  Wie spät? sk-the-api-key-0123 tok-german-0000006 "},
                                   {"test", true}, {"v", "1"}});
    EXPECT_EQ(r, VoiceResponse::text(200, "It is noon."));
    ASSERT_EQ(asked.size(), 1u);
    const AskRequest& q = asked[0];
    EXPECT_EQ(q.botKey, "a");
    EXPECT_EQ(q.sessionId, "1");
    // The reply language comes from the token's de-DE, not from anything in the request.
    EXPECT_EQ(q.lang, ReplyLang::de);
    EXPECT_TRUE(q.test);
    EXPECT_EQ(q.turn, std::nullopt);
    EXPECT_EQ(q.waitIdleMs, 0);
    EXPECT_EQ(q.redact, std::vector<std::string>{tokenText});
    ASSERT_TRUE(q.stillGranted);
    EXPECT_TRUE(run(q.stillGranted()));
    // The bot and the token both move to session 9, so they agree with each other again. The check
    // still has to fail, because the question was admitted for session 1.
    bots[0].sessionId = "9";
    tokens[tokenText].bots = {{"a", "9"}};
    EXPECT_FALSE(run(q.stillGranted())) << "the grant's session changed";

    const auto rs = records();
    ASSERT_EQ(rs.size(), 1u);
    const ActivityRecord& rec = rs[0];
    EXPECT_EQ(rec.tokenId, "000000000006");
    EXPECT_EQ(rec.label, "Ask 000000000006");
    EXPECT_EQ(rec.mode, "single");
    EXPECT_EQ(rec.siriLang, "de-DE");
    EXPECT_EQ(rec.botKey, "a");
    EXPECT_EQ(rec.botName, "Anna");
    // Trimmed before the secrets go, as the stored form has always been.
    EXPECT_EQ(rec.question, "Wie spät?  ") << "neither the key nor the token is stored";
    EXPECT_FALSE(rec.tooLong);
    EXPECT_EQ(rec.spoken, "It is noon.");
    EXPECT_EQ(rec.outcome, "answered");
    EXPECT_EQ(rec.baselineMs, 3);
    // The engine gave no "sent_ms" in this answer, and a timing that is absent stays empty rather
    // than becoming 0.
    EXPECT_EQ(rec.sendMs, std::nullopt);
    EXPECT_EQ(rec.replyMs, 900);
    // Run and step belong to loop conversations, so a single question leaves them empty.
    EXPECT_EQ(rec.run, std::nullopt);
    EXPECT_EQ(rec.step, std::nullopt);
    EXPECT_EQ(rec.id.size(), 16u);

    // The take-over names the bot that answered, and the note carries the request's here flag,
    // which request() sets to true.
    EXPECT_EQ(takeOvers, (std::vector<std::pair<std::string, std::optional<std::string>>>{{"000000000006", "a"}}));
    EXPECT_EQ(notes, (std::vector<std::pair<std::string, bool>>{{"000000000006", true}}));

    // An answer that is not "answered" is spoken all the same, but takes nothing over.
    answer = {.text = "Anna is busy.", .outcome = "busy"};
    EXPECT_EQ(ask(tokenText, {{"text", "Again"}}).body, "Anna is busy.");
    EXPECT_EQ(takeOvers.size(), 1u);
}

TEST_F(VoiceAPITest, QuestionsAreStoredCutToTheLimitInWholeScalars)
{
    // The limit counts code points, not bytes: three two-byte letters with a limit of 2 keep 4
    // bytes, and a four-byte emoji fits a limit of 1. Blank text stores nothing and isn't too
    // long. A negative limit acts like 0, so "abc" is too long with nothing kept, while a length
    // equal to the limit passes.
    struct Case {
        std::string text;
        std::int64_t limit;
        std::optional<std::string> stored;
        bool tooLong;
    } cases[] = {
        {std::string(1200, 'q'), 1000, std::string(1000, 'q'), true},
        {" \n\t ", 1000, std::nullopt, false},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9", true},
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80", true},
        {"abc", -5, std::nullopt, true},
        {"abc", 3, "abc", false},
    };
    for (const auto& c : cases) {
        settings.maxQuestionChars = c.limit;
        // A question over the limit still gets status 200, as a Shortcut speaks the body it
        // receives.
        ASSERT_EQ(ask("tok-one-bot-000001", {{"text", c.text}}).status, 200);
        const auto rec = records().front();
        EXPECT_EQ(rec.question, c.stored) << c.text.size() << " bytes, limit " << c.limit;
        EXPECT_EQ(rec.tooLong, c.tooLong) << c.text.size() << " bytes, limit " << c.limit;
        // Moves the clock so that the next record is newer and comes out as front().
        clock += 1;
    }
}

TEST_F(VoiceAPITest, RateLimitAppliesToQuestionsAndFirstSteps)
{
    const std::string tokenText = "tok-german-0000006";
    // Ten questions at 0, 5, ... 45 s fill the default allowance; the clock then stands at 50 s,
    // with all ten still inside the minute.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ask(tokenText, {{"text", "Hi"}}).body, "It is noon.") << i;
        clock += 5000;
    }
    const auto refused = ask(tokenText, {{"text", "Hi"}});
    EXPECT_EQ(refused, VoiceResponse::text(200, std::string(Messages::of(ReplyLang::de).rateLimited)));
    EXPECT_EQ(asked.size(), 10u);
    const auto rec = records().front();
    EXPECT_EQ(rec.outcome, "rate-limited");
    // The refused question's text is not stored, only the outcome and the sentence spoken in the
    // token's language.
    EXPECT_EQ(rec.question, std::nullopt);
    EXPECT_EQ(rec.spoken, Messages::of(ReplyLang::de).rateLimited);
    EXPECT_EQ(rec.botKey, "a");
    // The refusal is found in the activity records and not in the log.
    EXPECT_TRUE(eventsNamed("rate-limited").empty());

    // A first step is limited too (the refused request counted), later steps never are.
    EXPECT_EQ(ask(tokenText, {{"v", "2"}, {"step", "0"}}).body,
              loopText(Messages::of(ReplyLang::de).rateLimited));
    // The refused first step leaves a record too, marked as step 0.
    EXPECT_EQ(records().front().step, 0);
    EXPECT_NE(ask(tokenText, {{"v", "2"}, {"step", "3"}, {"run", "0123456789abcdef"}}).body,
              loopText(Messages::of(ReplyLang::de).rateLimited));

    // The window is strict: once the first request is 60 s old, one more passes.
    clock = t0 + 60000;
    EXPECT_EQ(ask(tokenText, {{"text", "Hi"}}).body, Messages::of(ReplyLang::de).rateLimited)
        << "the two refused requests still count";
    clock = t0 + 60000 + 15001;
    // At 75.001 s the questions from 0 to 15 s have left the window. Six questions remain (20 to
    // 45 s), with the two refusals at 50 s and the one at 60 s: nine in all, so one more fits. The
    // later loop step at 50 s is not among them; counted, it would make ten.
    EXPECT_EQ(ask(tokenText, {{"text", "Hi"}}).body, "It is noon.");
}

TEST_F(VoiceAPITest, CallerGoneBeforeOrDuringTheEngine)
{
    // Gone before: the engine is not asked, nothing is recorded.
    auto early = request("POST", "/v1/ask", "tok-one-bot-000001", R"({"text":"Hi"})");
    early.signal->cancel();
    EXPECT_EQ(send(std::move(early)), VoiceResponse::gone());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(records().empty());

    // Gone while the bot answers: the record stays, the answer is dropped, the token untouched.
    whileAsking = [](const AskRequest& r) { r.signal->cancel(); };
    // The engine cancels the caller's signal itself, so the call is already gone when the answer
    // comes back.
    const auto late = ask("tok-one-bot-000001", {{"text", "Hi"}});
    EXPECT_EQ(late, VoiceResponse::gone());
    EXPECT_TRUE(late.dropped);
    EXPECT_EQ(late.status, 499);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records().front().outcome, "answered");
    EXPECT_TRUE(takeOvers.empty());
    EXPECT_TRUE(notes.empty());
}

TEST_F(VoiceAPITest, FailingAdmission)
{
    admissionFails = true;
    // One failure is worded for three callers: plain text for a question, the loop format for a
    // loop step and an error object for the bot list.
    EXPECT_EQ(ask("tok-one-bot-000001", {{"text", "Hi"}}), VoiceResponse::text(500, std::string(en.internalError)));
    EXPECT_EQ(ask("tok-one-bot-000001", {{"v", "2"}, {"step", "0"}}),
              VoiceResponse::json(500, loopText(en.internalError)));
    const auto errors = eventsNamed("request-error");
    ASSERT_EQ(errors.size(), 2u);
    // The log gives only the class "other", not the exception's message, which names a file. The
    // loop step differs by its "kind".
    EXPECT_EQ(errors[0], R"({"error":"other","event":"request-error"})" "\n");
    EXPECT_EQ(errors[1], R"({"error":"other","event":"request-error","kind":"conversation"})" "\n");
    EXPECT_EQ(send(request("GET", "/v1/bots", "x")), VoiceResponse::json(500, R"({"error":"internal"})"));
}

TEST_F(VoiceAPITest, LoopStepsOfConversationAndEntryShortcuts)
{
    // A conversation Shortcut's first step: the bot is granted, the token marked used at once.
    const auto first = ask("tok-one-bot-000001",
                           {{"v", "2"}, {"bot", "a"}, {"step", "0"}, {"run", ""}, {"last", "10"}, {"prompt", "Go on"}});
    ASSERT_EQ(first.status, 200);
    const auto reply = json::parse(first.body);
    // The caller starts with an empty run and gets a 16-character id back, which it has to send
    // with its later steps to continue the same conversation.
    const std::string run = reply.at("run");
    EXPECT_EQ(run.size(), 16u);
    EXPECT_EQ(admissions.back().use, true);

    const auto second = ask("tok-one-bot-000001",
                            {{"v", "2"}, {"bot", "a"}, {"step", "1"}, {"run", run}, {"last", "10"}, {"text", "Hi"}});
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(json::parse(second.body).at("say"), "It is noon.");
    // One engine call after two steps: the opening step only greets and asks nothing.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].botKey, "a");
    const auto rec = records().front();
    // The record keeps a small number for the run, 1 for the first, instead of the id the caller
    // holds.
    EXPECT_EQ(rec.run, 1);
    EXPECT_EQ(rec.step, 1);
    EXPECT_EQ(rec.question, "Hi");
    EXPECT_EQ(rec.mode, "single");
    EXPECT_EQ(rec.outcome, "answered");
    EXPECT_EQ(takeOvers.size(), 1u);
    EXPECT_EQ(notes.size(), 1u);

    // An entry Shortcut's first step: no grant, the menu of its bots, and no use until a bot is pinned.
    admissions.clear();
    // This token has two grants and the step names no bot, so the API has to offer a choice before
    // it can ask anything.
    const auto menu = ask("tok-entry-00000003", {{"v", "2"}, {"step", "0"}, {"run", ""}, {"last", "10"}, {"prompt", "Ask away"}});
    ASSERT_EQ(menu.status, 200);
    const std::string entryRun = json::parse(menu.body).at("run");
    for (const auto& a : admissions)
        EXPECT_FALSE(a.use);
    EXPECT_TRUE(pins.empty());
    const auto chosen = ask("tok-entry-00000003", {{"v", "2"}, {"step", "1"}, {"run", entryRun}, {"text", "Bob"}});
    ASSERT_EQ(chosen.status, 200);
    // The spoken name "Bob" is matched to a bot, and the grant pinned is the token's own pair of
    // key and session, "b" and "2".
    EXPECT_EQ(pins, (std::vector<std::pair<std::string, BotGrant>>{{"tok-entry-00000003", {"b", "2"}}}));
}

TEST_F(VoiceAPITest, RunNumbersForgetTheOldestAfterAThousand)
{
    auto& v = voice();
    // An empty run never gets a number, and with false an unknown run is only looked up, not
    // added.
    EXPECT_EQ(v.runNumber("", true), std::nullopt);
    EXPECT_EQ(v.runNumber("r0", false), std::nullopt);
    // The 1001st run pushes out the first. Numbers go on counting and are not reused: r1000 has
    // 1001, r0 is forgotten, and r1 still has its 2.
    for (int i = 0; i < 1001; ++i)
        EXPECT_EQ(v.runNumber("r" + std::to_string(i), true), i + 1);
    EXPECT_EQ(v.runNumber("r1000", false), 1001);
    EXPECT_EQ(v.runNumber("r0", false), std::nullopt);
    EXPECT_EQ(v.runNumber("r1", false), 2);
}

TEST_F(VoiceAPITest, BotList)
{
    bots.push_back({.key = "a", .name = "Shadow", .sessionId = "1"}); // a second bot of one key: the first wins
    bots[1].name = "Bob \"the\"\nsecond";
    EXPECT_EQ(send(request("GET", "/v1/bots", "tok-two-bots-00002")),
              VoiceResponse::json(200, R"({"bots":[{"key":"a","name":"Anna"},{"key":"b","name":"Bob \"the\"\nsecond"}]})"));
    bots[1].sessionId = "7"; // "b" now has another session than the grant's
    // The grant says session 2 and the bot now has 7, so "b" drops out of the list without an
    // error.
    EXPECT_EQ(send(request("GET", "/v1/bots", "tok-two-bots-00002")).body, R"({"bots":[{"key":"a","name":"Anna"}]})");
    for (const auto& a : admissions)
        EXPECT_FALSE(a.use) << "the bot list never marks a token used";

    // A lab token is valid, but of another kind, so here it is treated like an unknown one.
    EXPECT_EQ(send(request("GET", "/v1/bots", "tok-lab-0000000004")).status, 401);
    const auto counted = counts();
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].endpoint, "/v1/bots");
    EXPECT_EQ(counted[0].outcome, "bad-token");
    // The same per-token window as questions.
    for (int i = 0; i < 8; ++i)
        send(request("GET", "/v1/bots", "tok-two-bots-00002"));
    // The two lists above and the eight in the loop make ten for this token at one clock time;
    // this is the eleventh. The lab token's refusal doesn't count towards it.
    EXPECT_EQ(send(request("GET", "/v1/bots", "tok-two-bots-00002")),
              VoiceResponse::json(429, R"({"error":"rate limited"})"));
}

TEST_F(VoiceAPITest, LabStepsWithTheLabOffOrOn)
{
    const std::string body = R"({"run":"","step":"0"})";
    // The method is checked before the token: even a valid lab token gets 405 with GET.
    EXPECT_EQ(send(request("GET", "/v1/lab", "tok-lab-0000000004", body)).status, 405);
    EXPECT_EQ(send(request("POST", "/v1/lab", "tok-one-bot-000001", body)),
              VoiceResponse::json(401, loopText(en.badToken)));
    EXPECT_EQ(eventsNamed("auth").back(), R"({"event":"auth","kind":"lab","outcome":"invalid"})" "\n");

    // Off: the lab-off text in the token's language (Chinese only for zh-CN); a pending token is taken over.
    EXPECT_EQ(send(request("POST", "/v1/lab", "tok-lab-0000000004", body)),
              VoiceResponse::json(404, loopText(VoiceAPI::labOffText(ReplyLang::zhCN))));
    // A lab token has no bots, so the take-over carries none. It is tried even though the lab is
    // off.
    EXPECT_EQ(takeOvers, (std::vector<std::pair<std::string, std::optional<std::string>>>{{"000000000004", std::nullopt}}));
    EXPECT_EQ(VoiceAPI::labOffText(ReplyLang::zhTW), VoiceAPI::labOffText(ReplyLang::en));

    lab = LabService::create(ctx.get_executor(), tmp / "lab.json", {}, [this] { return clock; }, 0.0);
    // The old API was built while lab was null and would go on answering that it is off.
    api.reset();
    const auto on = send(request("POST", "/v1/lab", "tok-lab-0000000004", body));
    EXPECT_EQ(on.status, 200);
    EXPECT_EQ(json::parse(on.body).at("run").get<std::string>().size(), 16u);
}

TEST_F(VoiceAPITest, ProbesCycleOverAllTokensAndNoticeACallerGivingUp)
{
    probeWait = true;
    EXPECT_EQ(send(request("GET", "/v1/probe-wait", "tok-one-bot-000001")),
              VoiceResponse::text(401, std::string(en.badToken)));
    // Only probes that are admitted write events, so the list below starts with the first real
    // wait.
    EXPECT_TRUE(events.empty()) << "a refused probe is not logged";

    std::vector<std::int64_t> waited;
    for (int i = 0; i < 10; ++i) {
        const auto r = send(request("GET", "/v1/probe-wait", "tok-probe-00000005"));
        // There are nine steps, so the tenth request, with i = 9, starts again at 5.
        const auto seconds = Catalogs::probeSteps[static_cast<std::size_t>(i) % 9];
        EXPECT_EQ(r, VoiceResponse::text(200, Catalogs::probeText(ReplyLang::de, seconds)));
        waited.push_back(std::get<std::int64_t>(events.back().at("s").value()));
    }
    EXPECT_EQ(waited, (std::vector<std::int64_t>{5, 10, 15, 20, 25, 30, 40, 50, 58, 5}));

    // The caller hangs up during the wait: nothing is answered and the log says how long it waited.
    auto r = request("GET", "/v1/probe-wait", "tok-probe-00000005");
    // Copied before the request is moved away, so that the timer still has a signal to cancel.
    auto signal = r.signal;
    // The cycle has gone on to step 10, about 10 ms at one millisecond per unit, so 3 ms falls
    // within the wait.
    asio::steady_timer hangUp(ctx, std::chrono::milliseconds(3));
    hangUp.async_wait([this, signal](std::error_code) {
        // The clock moves before the cancel, so the probe finds 3000 ms gone when it works out how
        // long the caller waited, whatever the real time was.
        clock += 3000;
        signal->cancel();
    });
    EXPECT_EQ(send(std::move(r)), VoiceResponse::gone());
    EXPECT_EQ(Log::encodeLine(events.back()),
              R"({"client_gave_up_ms":3000,"delivered":false,"event":"probe-end","s":10})" "\n");
}

// Rules of the callers' flows, each seen from outside: what is said, waited, noted or refused.
TEST_F(VoiceAPITest, FlowRulesSeenByTheCaller)
{
    tokens["tok-entry-one-0007"] = token("000000000007", {{"a", "1"}}, ShortcutMode::entry);
    const std::string labBody = R"({"run":"","step":"0"})";
    // Has to run before the case's first request, since the API copies the lab when it is built.
    const auto makeLab = [this] {
        lab = LabService::create(ctx.get_executor(), tmp / "lab.json", {}, [this] { return clock; }, 0.0);
    };
    struct Case {
        const char* name;
        std::function<std::string()> play;
        std::string want;
    };
    const Case cases[] = {
        {"overlapping probes wait successive steps",
         [this] {
             probeWait = true;
             // Both requests are started before the context runs to their end, so the second takes
             // its step while the first is still waiting. The steps 5 and 10 show that the place
             // in the cycle moves on when a probe starts, not when it ends.
             auto first = test::spawn(ctx, voice().handle(request("GET", "/v1/probe-wait", "tok-probe-00000005")));
             auto second = test::spawn(ctx, voice().handle(request("GET", "/v1/probe-wait", "tok-probe-00000005")));
             EXPECT_TRUE(test::runUntil(ctx, [&] { return first->done && second->done; }));
             std::string waits;
             for (const auto& e : events)
                 if (e.at("event") == LogField("probe-start"))
                     waits += std::to_string(std::get<std::int64_t>(e.at("s").value())) + " ";
             return waits;
         },
         "5 10 "},
        {"an answer for a caller elsewhere is noted as such",
         [this] {
             auto r = request("POST", "/v1/ask", "tok-one-bot-000001", R"({"text":"Hi"})");
             // The caller is marked as being on another machine, and that flag has to reach the
             // note unchanged.
             r.here = false;
             send(std::move(r));
             return notes.size() == 1 ? notes[0].first + (notes[0].second ? " here" : " elsewhere") : "";
         },
         "000000000001 elsewhere"},
        {"a conversation opens with its Shortcut's prompt",
         [this] {
             const auto r = ask("tok-one-bot-000001",
                                {{"v", "2"}, {"bot", "a"}, {"step", "0"}, {"run", ""}, {"last", "10"}, {"prompt", "Go on"}});
             return json::parse(r.body).at("say").get<std::string>();
         },
         "Go on"},
        {"an entry Shortcut of one bot pins it at the first step",
         [this] {
             // With one grant there is nothing to choose, so the opening step names the bot and
             // pins it at once instead of offering a menu.
             const auto r = ask("tok-entry-one-0007", {{"v", "2"}, {"step", "0"}, {"run", ""}, {"last", "10"}});
             return json::parse(r.body).at("say").get<std::string>() + " pinned " + std::to_string(pins.size());
         },
         "Anna. What would you like to ask? pinned 1"},
        {"lab steps are rate limited",
         [&] {
             // With an allowance of one per minute, the second step at the same clock time is
             // already refused.
             settings.rateLimitPerMin = 1;
             makeLab();
             send(request("POST", "/v1/lab", "tok-lab-0000000004", labBody));
             return send(request("POST", "/v1/lab", "tok-lab-0000000004", labBody)).body;
         },
         loopText(Messages::of(ReplyLang::zhCN).rateLimited)},
        {"a lab caller gone hears nothing",
         [&] {
             makeLab();
             auto r = request("POST", "/v1/lab", "tok-lab-0000000004", labBody);
             r.signal->cancel();
             return std::to_string(send(std::move(r)).status);
         },
         "499"},
        {"the rate window ends strictly at 60 s",
         [this] {
             settings.rateLimitPerMin = 1;
             ask("tok-one-bot-000001", {{"text", "Hi"}});
             // Exactly 60 s later the first question no longer counts, so even an allowance of one
             // lets this through.
             clock += VoiceAPI::rateWindowMs;
             return ask("tok-one-bot-000001", {{"text", "Hi"}}).body;
         },
         "It is noon."},
    };
    for (const Case& c : cases) {
        // Puts back what the cases change, so their order doesn't matter. The API goes first, and
        // the next request builds a new one after the case has set its switches.
        api.reset();
        lab.reset();
        probeWait = false;
        settings = Settings();
        clock = t0;
        events.clear();
        notes.clear();
        pins.clear();
        EXPECT_EQ(c.play(), c.want) << c.name;
    }
}

// A record of a question or a loop step keeps how long it took, the engine's timings and
// reasons, and the answer only as filtered (no key, no token).
TEST_F(VoiceAPITest, RecordsKeepTimingsAndOnlyFilteredAnswers)
{
    // The answer contains both secrets and gives all three timings, so that each recorded field
    // has a value to compare.
    answer = {.text = "It is noon, sk-the-api-key-0123 tok-one-bot-000001.",
              .outcome = "answered",
              .reason = "late",
              .timings = {{"baseline_ms", 3}, {"sent_ms", 40}, {"reply_ms", 900}},
              .delivery = 2,
              .interim = 1};
    // The clock moves only inside the engine, so the recorded duration is exactly this amount.
    whileAsking = [this](const AskRequest&) { clock += 1234; };
    struct Case {
        const char* name;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"a question", [this] { ask("tok-one-bot-000001", {{"text", "Hi"}}); }},
        {"a loop step",
         [this] {
             // The opening step is needed for its run id; the step after it is the one that
             // reaches the engine and is checked.
             const auto open = ask("tok-one-bot-000001", {{"v", "2"}, {"bot", "a"}, {"step", "0"}, {"run", ""}, {"last", "10"}});
             const std::string run = json::parse(open.body).at("run");
             ask("tok-one-bot-000001", {{"v", "2"}, {"bot", "a"}, {"step", "1"}, {"run", run}, {"text", "Hi"}});
         }},
    };
    for (const Case& c : cases) {
        c.play();
        const ActivityRecord rec = records().front();
        EXPECT_EQ(rec.outcome, "answered") << c.name;
        EXPECT_EQ(rec.durationMs, 1234) << c.name;
        EXPECT_EQ(rec.baselineMs, 3) << c.name;
        EXPECT_EQ(rec.sendMs, 40) << c.name;
        EXPECT_EQ(rec.replyMs, 900) << c.name;
        EXPECT_EQ(rec.reason, "late") << c.name;
        EXPECT_EQ(rec.delivery, 2) << c.name;
        EXPECT_EQ(rec.interim, 1) << c.name;
        // Key and token are cut out and the rest stays as it was: the space before each of them
        // and the final full stop.
        EXPECT_EQ(rec.spoken, "It is noon,  .") << c.name;
        clock += 1;
    }
}

TEST_F(VoiceAPITest, DownloadsAreServedOnceWithTheirName)
{
    const auto file = tmp / "Ask Anna.shortcut";
    test::spit(file, "signed bytes");
    // The name holds spaces, a Chinese character and parentheses, to exercise both forms of the
    // file name in the header.
    const auto link = downloads->create(file, "Ask Anna 问 (1)", "000000000001");
    const auto served = send(request("GET", "/dl/" + link.id));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "signed bytes");
    // The plain file name is a fixed ASCII fallback. The second form carries the real name as
    // percent-encoded UTF-8, where the Chinese character becomes three bytes and the parentheses
    // stay as they are.
    EXPECT_EQ(served.headers,
              (std::map<std::string, std::string>{
                  {"cache-control", "no-store"},
                  {"content-disposition", "attachment; filename=\"Velmora.shortcut\"; "
                                          "filename*=UTF-8''Ask%20Anna%20%E9%97%AE%20(1).shortcut"},
                  {"content-type", "application/octet-stream"},
                  {"referrer-policy", "no-referrer"},
                  {"x-content-type-options", "nosniff"}}));
    EXPECT_EQ(send(request("GET", "/dl/" + link.id)),
              VoiceResponse::text(404, std::string(VoiceAPI::expiredLinkText)));

    const auto gone = downloads->create(tmp / "deleted.shortcut", "x", "000000000001");
    // The link is used up before its file is read, so a missing file costs the caller the link as
    // well.
    EXPECT_EQ(send(request("GET", "/dl/" + gone.id)).status, 404);
    EXPECT_EQ(downloads->take(gone.id), std::nullopt) << "used up all the same";

    test::spit(tmp / "empty.shortcut", "");
    const auto empty = downloads->create(tmp / "empty.shortcut", "x", "000000000001");
    const auto r = send(request("GET", "/dl/" + empty.id));
    // An empty file is a successful download, not a missing one.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");

    std::vector<std::string> outcomes;
    for (const auto& e : events)
        outcomes.push_back(std::get<std::string>(e.at("outcome").value()));
    // In order: the first download, its repeat, the missing file and the empty file. Calling
    // take() directly adds no event.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"served", "gone", "gone", "served"}));

    EXPECT_EQ(VoiceAPI::percentEncoded("A-z_0.9!~*'()"), "A-z_0.9!~*'()");
    EXPECT_EQ(VoiceAPI::percentEncoded("a/b%c"), "a%2Fb%25c");
    // Bytes that aren't UTF-8 give no result at all, rather than a name with replacement
    // characters.
    EXPECT_EQ(VoiceAPI::percentEncoded("bad \xFF"), std::nullopt);
}

// Downloads have a limit of their own, well above a store file's; past it the link fails as any
// unreadable file does.
TEST_F(VoiceAPITest, DownloadsAreServedUpToTheirOwnLimit)
{
    // Creates the file empty and then stretches it, so large sizes need no content in memory; the
    // added bytes read as zero. Returns the id of a fresh link, as each works once.
    const auto sized = [&](const char* name, std::size_t bytes) {
        const auto file = tmp / name;
        test::spit(file, "");
        fs::resize_file(file, bytes);
        return downloads->create(file, "x", "000000000001").id;
    };
    const auto aboveStore = send(request("GET", "/dl/" + sized("store.shortcut", FileUtil::maxStoreFileBytes + 1)));
    EXPECT_EQ(aboveStore.status, 200);
    EXPECT_EQ(aboveStore.body.size(), FileUtil::maxStoreFileBytes + 1);
    const auto atLimit = send(request("GET", "/dl/" + sized("limit.shortcut", Downloads::maxFileBytes)));
    EXPECT_EQ(atLimit.status, 200);
    EXPECT_EQ(atLimit.body.size(), Downloads::maxFileBytes);
    // One byte over the limit gets the same text as an expired link, and the log says "gone".
    EXPECT_EQ(send(request("GET", "/dl/" + sized("over.shortcut", Downloads::maxFileBytes + 1))),
              VoiceResponse::text(404, std::string(VoiceAPI::expiredLinkText)));
    std::vector<std::string> outcomes;
    for (const auto& e : events)
        outcomes.push_back(std::get<std::string>(e.at("outcome").value()));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"served", "served", "gone"}));
}

} // namespace
} // namespace velmora
