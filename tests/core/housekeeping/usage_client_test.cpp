/*
 * Drives the usage client with a scripted transport and a clock the tests set by hand, then
 * compares the requests sent and the state file left behind. A tick checks for a release first,
 * then takes the count of answers, then sends the ping. The fixture builds a new client for each
 * of its ticks, so whatever one tick knows of an earlier one has passed through the file. Tests
 * about overlapping or repeated ticks keep a single client instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "core/async/cancel_signal.hpp"
#include "core/bot/http_transport.hpp"
#include "core/housekeeping/usage_client.hpp"
#include "core/housekeeping/web_transport.hpp"
#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using test::slurp;
using test::spit;

// One hour in milliseconds, the unit of the clock and of the stored times.
constexpr double hour = 3600000.0;
// Ninety minutes before midnight UTC: one hour later is still the same day, and two hours later is
// a new day, month and year within the same ISO week.
constexpr double dec31 = 1735684200000; // 2024-12-31T22:30:00Z, a Tuesday of 2025-W01

const std::string release = R"({"version":"1.3","url":"https://velmora.app/d/1.3","sha256":")" +
                            std::string(64, 'a') + R"(","notes":"Fixes"})";

// The web service as the client sees it: answers by path, records every request, and can hold
// sends until released.
class FakeService : public HTTPTransport {
public:
    // The defaults are the statuses the client takes as success, a different one for each path:
    // 200 for the release, 204 for the ping, 202 for the subscription. A path that is not listed
    // gets 404.
    std::map<std::string, HTTPResponse> answers{{"/api/v1/latest", {200, {}, release}},
                                                {"/api/v1/ping", {204, {}, ""}},
                                                {"/api/v1/subscribe", {202, {}, ""}}};
    bool fail = false;
    std::vector<HTTPRequest> seen;
    std::shared_ptr<CancelSignal> gate; // when set, sends wait for it

    std::vector<std::string> paths() const
    {
        // Cuts the origin off by its length alone, so it relies on every recorded URL starting
        // with that origin.
        std::vector<std::string> out;
        for (const auto& r : seen)
            out.push_back(r.url.substr(std::string("https://velmora.app").size()));
        return out;
    }

    asio::awaitable<HTTPResponse> send(HTTPRequest request) override
    {
        // Recorded before the wait and before the failure, so the list counts attempts, including
        // those that never get an answer. The tests of retries and of a waiting tick depend on
        // this.
        seen.push_back(request);
        if (gate)
            co_await gate->sleep(60000);
        if (fail)
            throw TransportError(TransportError::Kind::network, "HTTP failed: unreachable");
        const std::string path = request.url.substr(std::string("https://velmora.app").size());
        const auto it = answers.find(path);
        co_return it == answers.end() ? HTTPResponse{404, {}, ""} : it->second;
    }
};

// Keeps everything a client is built from. The temporary folder is declared before the home
// because members are initialised in that order and the home's path is taken from it.
struct ClientFixture {
    test::TempDir tmp;
    Home home{tmp / "data"};
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
    double now = dec31;
    Usage::Env env;
    int counted = 0;
    asio::io_context ctx;

    std::shared_ptr<UsageClient> client()
    {
        // The clock lambda reads the member at each call, so assigning to "now" moves time even
        // for an existing client. It holds a pointer to the fixture, which must therefore outlive
        // the client. Changes to "env" have to be made before this call.
        return std::make_shared<UsageClient>(home, service, env, [this] { return now; });
    }

    // An absent value is not the same as false. As the settings table below shows, absent usage
    // counts mean off, while an absent update check means on.
    static Settings settings(std::optional<bool> usageCounts, std::optional<bool> updateCheck = std::nullopt)
    {
        Settings s;
        s.usageCounts = usageCounts;
        s.updateCheck = updateCheck;
        return s;
    }

    UsageClient::AnsweredCount count(std::int64_t n)
    {
        // The counter goes up when the coroutine runs, not when this function is built, so it
        // shows whether a tick really asked for the count. The captures live in the lambda object
        // and not in the coroutine's frame, so the lambda must stay alive until the awaited call
        // has finished.
        return [this, n]() -> asio::awaitable<std::int64_t> {
            ++counted;
            co_return n;
        };
    }

    void tick(const Settings& settings, std::int64_t answered = 3)
    {
        test::run(client()->tick(settings, "1.2.3", Lang::ptBR, count(answered)));
    }

    // A missing file reads as a fresh state, which lets tests compare fields without checking for
    // the file first.
    UsageState stored() const { return FileUtil::readJSON<UsageState>(home.usage()).value_or(UsageState()); }
};

TEST(UsageClient, TicksAcrossADayAndAWeekBoundary)
{
    ClientFixture f;
    const auto on = ClientFixture::settings(true);

    // First tick ever: first-run time, release check, and the first ping.
    f.tick(on);
    EXPECT_EQ(f.service->paths(), (std::vector<std::string>{"/api/v1/latest", "/api/v1/ping"}));
    // This reference points into the vector of requests and may dangle once another request is
    // recorded, so it is used only before the next tick.
    const HTTPRequest& ping = f.service->seen[1];
    EXPECT_EQ(ping.method, "POST");
    EXPECT_EQ(ping.url, "https://velmora.app/api/v1/ping");
    EXPECT_EQ(findHeader(ping.headers, "content-type"), "application/json");
    // The text can be compared whole because JSON objects are written with sorted keys. The three
    // answers fall in the range "1-5", and the age is "0-1d" because the first run is this very
    // moment.
    EXPECT_EQ(ping.body, R"({"age":"0-1d","app":"1.2.3","arch":"x86_64","build":"direct","cohort":"2024-12",)"
                         R"("day":"2024-12-31","first":true,"lang":"pt-BR","newMonth":true,"newWeek":true,"os":")" +
                             std::to_string(Usage::osMajor()) + R"(","use7d":"1-5","v":1})");
    EXPECT_EQ(json::parse(*ping.body).size(), 13u);
    // The service's answers are small: none is read past 64 KiB.
    for (const auto& request : f.service->seen)
        EXPECT_EQ(request.maxBodyBytes, 64u * 1024) << request.url;
    UsageState s = f.stored();
    EXPECT_EQ(s.firstRunAt, dec31);
    EXPECT_TRUE(s.sentFirst);
    EXPECT_EQ(s.lastDay, "2024-12-31");
    EXPECT_EQ(s.lastWeek, "2025-W01");
    EXPECT_EQ(s.lastMonth, "2024-12");
    EXPECT_EQ(s.checkDay, "2024-12-31");
    ASSERT_TRUE(s.latest);
    EXPECT_EQ(s.latest->notes, "Fixes");
    // The stored copy must equal what was really sent, so it is compared with the parsed body.
    EXPECT_EQ(s.lastPing, json::parse(*ping.body).get<UsagePing>());

    // Later the same UTC day: nothing is sent, but the count is still taken.
    f.now = dec31 + hour;
    f.tick(on);
    EXPECT_EQ(f.service->seen.size(), 2u);
    EXPECT_EQ(f.counted, 2);

    // 00:30 UTC: a new day although less than 24 hours passed; same ISO week, new month.
    f.now = dec31 + 2 * hour;
    f.tick(on);
    // Each tick on a new day adds a release check and then a ping, so the pings sit at indexes 1,
    // 3 and 5.
    ASSERT_EQ(f.service->seen.size(), 4u);
    auto second = json::parse(*f.service->seen[3].body).get<UsagePing>();
    EXPECT_EQ(second.day, "2025-01-01");
    EXPECT_FALSE(second.newWeek);
    EXPECT_TRUE(second.newMonth);
    EXPECT_FALSE(second.first);
    // The cohort is the month of the first run and does not move with the date.
    EXPECT_EQ(second.cohort, "2024-12");

    // The following Monday 00:00 UTC: a new week of the same month.
    f.now = 1736121600000;
    f.tick(on);
    ASSERT_EQ(f.service->seen.size(), 6u);
    auto third = json::parse(*f.service->seen[5].body).get<UsagePing>();
    EXPECT_TRUE(third.newWeek);
    EXPECT_FALSE(third.newMonth);
    // From 31 December 22:30 to 6 January 00:00 is five days and an hour and a half, which falls
    // in the range of two to seven days.
    EXPECT_EQ(third.age, "2-7d");
    EXPECT_EQ(f.stored().lastWeek, "2025-W02");
}

TEST(UsageClient, FailedExchangesStoreNothing)
{
    struct Case {
        const char* what;
        std::function<void(FakeService&)> make;
    };
    // Most rows spoil the release answer, while the ping gets a 200 set before the row is applied.
    // Success means the exact status: 203 with a perfect release body is still refused, and so is
    // a release link that does not use https.
    const std::vector<Case> cases{
        {"unreachable", [](auto& s) { s.fail = true; }},
        {"release 404", [](auto& s) { s.answers["/api/v1/latest"] = {404, {}, release}; }},
        {"release 203, another 2xx", [](auto& s) { s.answers["/api/v1/latest"] = {203, {}, release}; }},
        {"release without sha256",
         [](auto& s) { s.answers["/api/v1/latest"] = {200, {}, R"({"version":"2","url":"https://x.org/"})"}; }},
        {"release not JSON", [](auto& s) { s.answers["/api/v1/latest"] = {200, {}, "<html>"}; }},
        {"release nested past any stack",
         [](auto& s) {
             // Position 1 is just after the opening brace, so the text remains a complete release
             // with one extra member in front. The nesting is then what gets it refused.
             std::string nested = release;
             nested.insert(1, R"("x":)" + test::deeplyNested(60000) + ",");
             s.answers["/api/v1/latest"] = {200, {}, nested};
         }},
        {"release link not https",
         [](auto& s) {
             s.answers["/api/v1/latest"] = {
                 200, {}, R"({"version":"9","url":"file:///tmp/x","sha256":"")" + std::string(64, 'a') + "\"}"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientFixture f;
        // A service that takes the ping but answers 200 has not accepted it.
        f.service->answers["/api/v1/ping"] = {200, {}, ""};
        c.make(*f.service);
        // The clock does not move between the two ticks. The second one may repeat the requests
        // only because the first did not mark the day as done.
        f.tick(ClientFixture::settings(true));
        f.tick(ClientFixture::settings(true));
        const UsageState s = f.stored();
        EXPECT_EQ(s.firstRunAt, dec31); // written at once, before anything is sent
        EXPECT_EQ(s.checkDay, std::nullopt);
        EXPECT_EQ(s.latest, std::nullopt);
        EXPECT_EQ(s.lastDay, std::nullopt);
        EXPECT_FALSE(s.sentFirst);
        // Each tick tried both again.
        EXPECT_EQ(f.service->paths(),
                  (std::vector<std::string>{"/api/v1/latest", "/api/v1/ping", "/api/v1/latest", "/api/v1/ping"}));
    }
}

TEST(UsageClient, ACountThatFailsCountsZero)
{
    // The activity database cannot be read: the tick still ends normally and pings with no use,
    // so the loop of ticks goes on.
    ClientFixture f;
    // The co_return is never reached, but it makes the lambda a coroutine. Without it the
    // exception would be thrown by the call itself and not while the tick awaits the result.
    const UsageClient::AnsweredCount broken = []() -> asio::awaitable<std::int64_t> {
        throw std::runtime_error("cannot read activity.sqlite");
        co_return 0;
    };
    EXPECT_NO_THROW(test::run(f.client()->tick(ClientFixture::settings(true), "1.0", Lang::en, broken)));
    ASSERT_EQ(f.service->paths(), (std::vector<std::string>{"/api/v1/latest", "/api/v1/ping"}));
    EXPECT_EQ(json::parse(*f.service->seen[1].body)["use7d"], "0");
    EXPECT_TRUE(f.stored().sentFirst);
}

TEST(UsageClient, SettingsAndEnvironment)
{
    struct Case {
        const char* what;
        Settings settings;
        Usage::Env env;
        std::vector<std::string> paths;
        int counted;
    };
    // The last column is also the expected answer of countsOn(). In the row with a plain http
    // origin the count is still taken, since the setting is on, but no request is made. The
    // variable DO_NOT_TRACK works with "1" and not with "true".
    const std::vector<Case> cases{
        {"pings absent: release check only", ClientFixture::settings(std::nullopt), {}, {"/api/v1/latest"}, 0},
        {"pings off", ClientFixture::settings(false), {}, {"/api/v1/latest"}, 0},
        {"checks off, pings on", ClientFixture::settings(true, false), {}, {"/api/v1/ping"}, 1},
        {"DO_NOT_TRACK=1", ClientFixture::settings(true), {{"DO_NOT_TRACK", "1"}}, {"/api/v1/latest"}, 0},
        {"DO_NOT_TRACK=true does not count",
         ClientFixture::settings(true),
         {{"DO_NOT_TRACK", "true"}},
         {"/api/v1/latest", "/api/v1/ping"},
         1},
        {"VELMORA_NO_USAGE=1, checks off", ClientFixture::settings(true, false), {{"VELMORA_NO_USAGE", "1"}}, {}, 0},
        {"origin not https: nothing leaves",
         ClientFixture::settings(true),
         {{"VELMORA_WEB_ORIGIN", "http://127.0.0.1:9"}},
         {},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientFixture f;
        f.env = c.env;
        f.tick(c.settings);
        EXPECT_EQ(f.service->paths(), c.paths);
        EXPECT_EQ(f.counted, c.counted);
        EXPECT_EQ(f.client()->forcedOff(), Usage::forcedOff(c.env));
        EXPECT_EQ(f.client()->countsOn(c.settings), c.counted > 0);
    }
}

TEST(UsageClient, ChecksOffKeepTheStoredRelease)
{
    ClientFixture f;
    f.tick(ClientFixture::settings(std::nullopt));
    ASSERT_TRUE(f.stored().latest);
    // Two days later a release check would be due again, so the unchanged number of requests shows
    // that the setting stopped it. The release found earlier stays in the file.
    f.now += 48 * hour;
    f.tick(ClientFixture::settings(std::nullopt, false));
    EXPECT_EQ(f.service->seen.size(), 1u);
    EXPECT_TRUE(f.stored().latest);
}

TEST(UsageClient, DamagedFileCountsAsNew)
{
    // The third text says that the first ping was already sent, yet the ping below is marked as
    // first again: no field of a damaged file is kept, even one that reads well by itself.
    for (const std::string bytes : {"[]", R"({"firstRunAt": 5})", R"({"firstRunAt": 1e300, "sentFirst": true})",
                                    "not json"}) {
        SCOPED_TRACE(bytes);
        ClientFixture f;
        f.home.prepare();
        spit(f.home.usage(), bytes);
        EXPECT_EQ(f.client()->state(), UsageState());
        f.tick(ClientFixture::settings(true));
        EXPECT_EQ(f.stored().firstRunAt, dec31);
        EXPECT_TRUE(json::parse(*f.service->seen.back().body)["first"].get<bool>());
    }
}

TEST(UsageClient, FailedWritesLoseWhatATickLearnt)
{
    ClientFixture f;
    f.home.prepare();
    {
        // Writes fail for as long as this object lives, hence the inner block. The ticks still
        // send their requests, but the second finds no stored day and repeats both of them.
        test::FailingWrites writes;
        f.tick(ClientFixture::settings(true));
        f.now += hour;
        f.tick(ClientFixture::settings(true));
    }
    EXPECT_FALSE(std::filesystem::exists(f.home.usage()));
    EXPECT_EQ(f.service->paths(),
              (std::vector<std::string>{"/api/v1/latest", "/api/v1/ping", "/api/v1/latest", "/api/v1/ping"}));
}

TEST(UsageClient, ASecondTickWhileOneWaitsReturnsAtOnce)
{
    ClientFixture f;
    f.service->gate = std::make_shared<CancelSignal>();
    // One client is kept for both ticks because being busy is a state of the object. The fixture's
    // tick() would make a second client that knows nothing of the first.
    auto client = f.client();
    bool firstDone = false;
    asio::co_spawn(f.ctx, client->tick(ClientFixture::settings(true), "1.0", Lang::en, f.count(0)),
                   [&](std::exception_ptr) { firstDone = true; });
    f.ctx.poll(); // the first tick starts and waits in its release check
    ASSERT_TRUE(client->busy());
    ASSERT_EQ(f.service->seen.size(), 1u);

    test::run(client->tick(ClientFixture::settings(true), "1.0", Lang::en, f.count(0)));
    EXPECT_TRUE(client->busy());
    EXPECT_EQ(f.service->seen.size(), 1u);
    // The first tick has not counted either: it is held in the release check, which comes before
    // the count.
    EXPECT_EQ(f.counted, 0);

    f.service->gate->cancel();
    // An io_context that has stopped returns from run() at once until it is restarted, so this
    // makes sure the released tick is carried to its end.
    f.ctx.restart();
    f.ctx.run();
    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(client->busy());
    EXPECT_EQ(f.service->paths(), (std::vector<std::string>{"/api/v1/latest", "/api/v1/ping"}));
}

TEST(UsageClient, Update)
{
    struct Case {
        std::optional<LatestRelease> stored;
        const char* current;
        bool offered;
    };
    const std::string sha(64, 'a');
    // Versions are compared part by part as numbers: 1.10 is newer than 1.9, though it sorts lower
    // as text, and 1.2.0 equals 1.2. A newer release whose link is plain http is not offered.
    const std::vector<Case> cases{
        {LatestRelease{"1.2.0", "https://velmora.app/r", sha, {}}, "1.2", false},
        {LatestRelease{"1.10", "https://velmora.app/r", sha, {}}, "1.9", true},
        {LatestRelease{"1.10", "http://velmora.app/r", sha, {}}, "1.9", false},
        {std::nullopt, "1.0", false},
    };
    for (const auto& c : cases) {
        ClientFixture f;
        UsageState s;
        s.latest = c.stored;
        FileUtil::writeJSON(f.home.usage(), s);
        EXPECT_EQ(f.client()->update(c.current), c.offered ? c.stored : std::nullopt) << c.current;
    }
}

TEST(UsageClient, Subscribe)
{
    // Only 202 counts as accepted; the other 2xx statuses give false just as 400 does. Subscribing
    // also leaves no usage file behind.
    const std::vector<std::pair<long, bool>> statuses{{202, true}, {200, false}, {201, false}, {400, false}};
    for (const auto& [status, accepted] : statuses) {
        ClientFixture f;
        f.service->answers["/api/v1/subscribe"] = {status, {}, ""};
        EXPECT_EQ(test::run(f.client()->subscribe("ana@example.org", Lang::ptBR)), accepted) << status;
        ASSERT_EQ(f.service->seen.size(), 1u);
        EXPECT_EQ(f.service->seen[0].body, R"({"email":"ana@example.org","lang":"pt-BR","source":"app"})");
        EXPECT_FALSE(std::filesystem::exists(f.home.usage()));
    }
    ClientFixture f;
    f.service->fail = true;
    // A failed connection comes back as false and not as an exception.
    EXPECT_FALSE(test::run(f.client()->subscribe("ana@example.org", Lang::en)));
    // Text that has no JSON form: the request goes without a body.
    EXPECT_FALSE(test::run(f.client()->subscribe("\xff", Lang::en)));
    // The service is still set to fail, so the false result above says little by itself. The proof
    // is in the recorded request, which was noted before the failure.
    EXPECT_EQ(f.service->seen.back().body, std::nullopt);
}

TEST(UsageClient, OfflineTransportSendsNothing)
{
    ClientFixture f;
    auto client = std::make_shared<UsageClient>(f.home, std::make_shared<OfflineTransport>(), Usage::Env{},
                                                [&] { return f.now; });
    test::run(client->tick(ClientFixture::settings(true), "1.0", Lang::en, f.count(2)));
    test::run(client->tick(ClientFixture::settings(true), "1.0", Lang::en, f.count(2)));
    // The count is taken on both ticks although nothing can be sent. The days stay unset below, so
    // a failed send is not mistaken for a finished one.
    EXPECT_EQ(f.counted, 2);
    const UsageState s = f.stored();
    EXPECT_EQ(s.checkDay, std::nullopt);
    EXPECT_EQ(s.lastDay, std::nullopt);
    EXPECT_FALSE(test::run(client->subscribe("a@b.c", Lang::en)));
}

TEST(UsageClient, TicksUntilStopped)
{
    ClientFixture f;
    auto stop = std::make_shared<CancelSignal>();
    int ticks = 0;
    bool ended = false;
    auto client = f.client();
    asio::co_spawn(
        f.ctx,
        client->runTicks(
            stop,
            [&] {
                return UsageClient::TickInput{ClientFixture::settings(true), "1.0", Lang::en, f.count(0)};
            },
            [&] {
                // Cancelling from inside the callback of the third tick must prevent a fourth. The
                // run() below returns only when the loop has ended, so a loop that ignored the
                // signal would hang the test.
                if (++ticks == 3)
                    stop->cancel();
            },
            20),
        [&](std::exception_ptr) { ended = true; });
    f.ctx.run();
    EXPECT_TRUE(ended);
    EXPECT_EQ(ticks, 3);
    // The clock stands still, so the later ticks fall on the same day as the first, and each of
    // them takes the count all the same.
    EXPECT_EQ(f.counted, 3);
}

} // namespace
} // namespace velmora
