/*
 * Runs whole gateways on temporary data folders, with a fake bot service and a fake keep-awake
 * backend, and checks starting, stopping, control commands, questions and the periodic sweep. The
 * test body runs on its own thread while the hosts live on the core loop, so calls into a host go
 * through onCore or loop.spawn and come back as futures. Log events are collected under a lock and
 * are the evidence for steps that return nothing. Hosts have to be stopped and released on the
 * core thread while the loop still runs, which TearDown does.
 */
#include "gateway/gateway_host.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/async/worker_pool.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "gateway/activity_store.hpp"
#include "gateway/awake_service.hpp"
#include "gateway/control_client.hpp"
#include "gateway/gateway_error.hpp"
#include "gateway/gateway_wiring.hpp"
#include "gateway_fixture.hpp"
#include "support/fake_bdk.hpp"
#include "support/taken_port.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {

// GoogleTest finds this function by argument-dependent lookup, so it stands in namespace velmora
// and not in the unnamed namespace below. A failed comparison of two statuses then prints them as
// JSON.
void PrintTo(const GatewayStatus& s, std::ostream* out)
{
    *out << nlohmann::json(s).dump();
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Counts what keep-awake takes and gives back.
struct FakeAwake : AwakeBackend {
    // The backend is handed over to the host as a unique_ptr. Sharing the counter lets the test go
    // on reading it afterwards: 1 while an assertion is held, 0 once it is given back.
    std::shared_ptr<std::atomic<int>> held = std::make_shared<std::atomic<int>>(0);
    std::optional<std::uint32_t> createAssertion(const std::string&) override
    {
        ++*held;
        return 7;
    }
    void releaseAssertion(std::uint32_t) override { --*held; }
    void beginActivity(const std::string&) override {}
    void endActivity() override {}
};

// Keep-awake whose assertion waits until the test lets it through, as logind may take its time.
struct GatedAwake : AwakeBackend {
    // State shared by the test thread and whichever thread calls the backend. lock guards open and
    // calls; calledOnCore is atomic because it is set before the lock is taken.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool open = true;
        std::vector<std::string> calls;
        std::atomic<bool> calledOnCore = false;

        void set(bool value)
        {
            std::lock_guard guard(lock);
            open = value;
            changed.notify_all();
        }
        // Until `count` assertions were asked for; false after 20 s.
        bool waitForCreates(std::size_t count)
        {
            std::unique_lock guard(lock);
            return changed.wait_for(guard, 20s, [&] { return std::count(calls.begin(), calls.end(), "create") >= static_cast<long>(count); });
        }
        std::vector<std::string> seen()
        {
            std::lock_guard guard(lock);
            return calls;
        }
    };

    explicit GatedAwake(CoreLoop& loop) : loop(loop) {}
    // The call is recorded and announced before the wait, so waitForCreates returns while the
    // assertion is still held up. Waiting on the condition variable gives up the lock, without
    // which set could not open the gate.
    std::optional<std::uint32_t> createAssertion(const std::string&) override
    {
        if (loop.onCoreThread())
            gate->calledOnCore = true;
        std::unique_lock guard(gate->lock);
        gate->calls.push_back("create");
        gate->changed.notify_all();
        gate->changed.wait(guard, [this] { return gate->open; });
        return 7;
    }
    // A release is recorded but does not wait for the gate. With the gate shut, switching off and
    // on again therefore gets past the release and stops in the second create.
    void releaseAssertion(std::uint32_t) override
    {
        if (loop.onCoreThread())
            gate->calledOnCore = true;
        std::lock_guard guard(gate->lock);
        gate->calls.push_back("release");
    }
    void beginActivity(const std::string&) override {}
    void endActivity() override {}

    CoreLoop& loop;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// Both parameters are taken by value so that they live in the coroutine's frame: the transport and
// the request stay valid until send has finished.
asio::awaitable<HTTPResponse> fetch(std::shared_ptr<HTTPTransport> transport, HTTPRequest request)
{
    co_return co_await transport->send(std::move(request));
}

// Fixture that owns the core loop and the hosts made on it. The hosts and the HTTP client are used
// on the core thread only, while the test body waits for results on the test thread.
class GatewayHostTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Home home{dir / "data"};
    test::FakeBdk fake;
    CoreLoop loop;
    std::mutex eventsLock;
    std::vector<LogEvent> events;
    std::shared_ptr<std::atomic<int>> awakeHeld;
    std::vector<std::shared_ptr<GatewayHost>> hosts;
    std::shared_ptr<HTTPTransport> client;

    // Port 0 lets the system choose a free port, which tests then read from the status. The
    // cleanup period of 600000 ms is ten minutes, so no periodic sweep interferes unless a test
    // shortens it. The log callback takes the lock because the test thread reads events as well.
    GatewayOptions options()
    {
        return GatewayOptions{
            .home = home,
            .userHome = dir / "home",
            .port = 0,
            .bind = "127.0.0.1",
            .bdkBaseURL = fake.baseURL(),
            .cleanupMs = 600000,
            .traceIdle = {0, 1000},
            .log =
                [this](LogEvent e) {
                    std::lock_guard guard(eventsLock);
                    events.push_back(std::move(e));
                },
        };
    }

    // awakeHeld has to be fetched before the backend is moved into the host. It follows the host
    // made last, so after a second make it no longer tells anything about the first.
    std::shared_ptr<GatewayHost> make(GatewayOptions o)
    {
        auto awake = std::make_unique<FakeAwake>();
        awakeHeld = awake->held;
        hosts.push_back(GatewayHost::create(loop.context(), std::move(o), std::move(awake)));
        return hosts.back();
    }

    // Hosts that a test has already stopped are stopped again here, which has to be harmless. The
    // last references are then dropped on the core thread, before the loop itself is destroyed
    // with the fixture.
    void TearDown() override
    {
        for (auto& h : hosts)
            onCore(h->stop());
        onCore([this] {
            hosts.clear();
            client.reset();
        });
    }

    // Blocks the test thread until the coroutine has ended, and get rethrows what it threw, which
    // failure relies on. It must not be called on the core thread, which would then wait for
    // itself.
    template <class T>
    T onCore(asio::awaitable<T> work)
    {
        return loop.spawn(std::move(work)).get();
    }
    // Capturing by reference is sound here because this function does not return before the posted
    // handler has set done.
    void onCore(std::function<void()> fn)
    {
        std::promise<void> done;
        asio::post(loop.context(), [&] {
            fn();
            done.set_value();
        });
        done.get_future().get();
    }

    // The transport is created on first use, on the core thread, and kept for the later requests
    // of the test.
    HTTPResponse http(std::int64_t port, std::string path, std::string method = "GET",
                      std::optional<std::string> body = std::nullopt, HTTPHeaders headers = {})
    {
        if (!client)
            onCore([this] { client = std::make_shared<CurlTransport>(loop.context()); });
        return onCore(fetch(client, {.url = "http://127.0.0.1:" + std::to_string(port) + path,
                                     .method = std::move(method),
                                     .headers = std::move(headers),
                                     .body = std::move(body)}));
    }

    std::vector<LogEvent> eventsNamed(std::string_view name)
    {
        std::lock_guard guard(eventsLock);
        std::vector<LogEvent> out;
        for (const auto& e : events)
            if (std::get<std::string>(e.at("event").value()) == name)
                out.push_back(e);
        return out;
    }

    // Whether the core loop runs a handler posted now within a few seconds.
    bool coreAnswers()
    {
        // The promise is shared with the handler because the wait may give up after 3 s. A handler
        // that runs later still finds a live promise, where a local one would be gone.
        auto answered = std::make_shared<std::promise<void>>();
        asio::post(loop.context(), [answered] { answered->set_value(); });
        return answered->get_future().wait_for(3s) == std::future_status::ready;
    }

    // The lock taken for the probe is given back when this returns, so a later start on the same
    // folder can still acquire it.
    bool lockIsFree()
    {
        auto lock = OwnerLock::tryAcquire(home.gatewayLock());
        return lock.has_value();
    }

    // Returns the message of the exception that a start ended with, or an empty text if the start
    // succeeded, so comparing with an expected message also fails when no error came.
    std::string failure(const std::shared_ptr<GatewayHost>& host)
    {
        try {
            onCore(host->start());
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    struct Started {
        test::SeededFolder seeded;
        std::shared_ptr<GatewayHost> host;
        GatewayStatus running;
    };
    // A gateway started on a folder seeded for one question; the bot answers after 20 ms.
    Started startSeeded()
    {
        Started s{test::seedFolder(home, dir / "home", fake.createSession("Anna")), nullptr, {}};
        test::FakeBdk::Answer answer;
        answer.afterMs = 20;
        fake.setAnswer(answer);
        s.host = make(options());
        s.running = onCore(s.host->start());
        return s;
    }
};

TEST_F(GatewayHostTest, StartStatusStopAndStartAgain)
{
    auto host = make(options());
    GatewayStatus before = onCore(host->status());
    EXPECT_EQ(before, GatewayStatus{});
    EXPECT_FALSE(fs::exists(home.root())) << "creating a host touches no file";

    // A choice made while stopped waits for the start, whatever the options say.
    onCore([&] { host->setKeepAwake(true); });
    EXPECT_EQ(*awakeHeld, 0);

    const GatewayStatus running = onCore(host->start());
    EXPECT_TRUE(running.running);
    EXPECT_GT(running.port, 0);
    EXPECT_EQ(running.bind, "127.0.0.1");
    EXPECT_EQ(running.credential, std::nullopt);
    EXPECT_EQ(running.accepted, "unchecked");
    EXPECT_TRUE(running.awake);
    EXPECT_EQ(running.bots, 0);
    EXPECT_EQ(running.lastAt, std::nullopt);
    EXPECT_FALSE(running.probeWait);
    EXPECT_FALSE(running.lab);
    EXPECT_EQ(*awakeHeld, 1);
    EXPECT_FALSE(lockIsFree());
    // lstat looks at the directory entry itself and does not follow a link. The mask keeps the
    // permission bits, and 0600 leaves the socket to its owner alone.
    struct stat st {};
    ASSERT_EQ(::lstat(home.controlSocket().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto listening = eventsNamed("listening");
    ASSERT_EQ(listening.size(), 1u);
    EXPECT_EQ(Log::encodeLine(listening[0]),
              R"({"bots":0,"credential":"none","event":"listening","port":)" + std::to_string(running.port) + "}\n");

    const auto health = http(running.port, "/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, R"({"ok":true})");

    // A second start only reports.
    EXPECT_EQ(onCore(host->start()), running);
    EXPECT_EQ(eventsNamed("listening").size(), 1u);

    onCore(host->stop());
    // The expected status is derived from the running one, so the comparison also proves that
    // nothing but running and awake has changed.
    GatewayStatus stopped = running;
    stopped.running = false;
    stopped.awake = false;
    EXPECT_EQ(onCore(host->status()), stopped) << "the last port and bind stay";
    EXPECT_TRUE(lockIsFree());
    EXPECT_FALSE(fs::exists(home.controlSocket()));
    EXPECT_FALSE(host->activity()->isOpen());
    EXPECT_EQ(*awakeHeld, 0);
    onCore(host->stop());

    // Switched off before the next start: stays off.
    onCore([&] { host->setKeepAwake(false); });
    const GatewayStatus again = onCore(host->start());
    EXPECT_TRUE(again.running);
    EXPECT_FALSE(again.awake);
    EXPECT_EQ(http(again.port, "/v1/health").status, 200);
    onCore([&] { host->setKeepAwake(true); });
    EXPECT_TRUE(onCore(host->status()).awake);
    onCore(host->stop());
}

TEST_F(GatewayHostTest, KeepAwakeNeverHoldsUpTheCoreThread)
{
    auto awake = std::make_unique<GatedAwake>(loop);
    const auto gate = awake->gate;
    auto o = options();
    o.keepAwake = true;
    hosts.push_back(GatewayHost::create(loop.context(), o, std::move(awake)));
    const auto host = hosts.back();

    // The start waits for logind; the core loop does not.
    gate->set(false);
    // Spawned and not awaited through onCore: the start cannot finish until this thread opens the
    // gate, so waiting here would block for good.
    auto started = loop.spawn(host->start());
    ASSERT_TRUE(gate->waitForCreates(1));
    EXPECT_TRUE(coreAnswers());
    gate->set(true);
    EXPECT_TRUE(started.get().awake);

    // Switched off and on while running: applied in that order, and the status that follows sees it.
    gate->set(false);
    // Both choices are made in one handler, so no other handler on the core thread can come
    // between them.
    asio::post(loop.context(), [host] {
        host->setKeepAwake(false);
        host->setKeepAwake(true);
    });
    // The count covers the whole record, so the create from the start is the first and the one
    // after the release is the second.
    ASSERT_TRUE(gate->waitForCreates(2));
    EXPECT_TRUE(coreAnswers());
    // The status is asked for while the second create is still blocked. It can report awake as
    // true only by waiting for that call, which the next line lets through.
    auto status = loop.spawn(host->status());
    gate->set(true);
    EXPECT_TRUE(status.get().awake);
    onCore([&] { host->setKeepAwake(false); });
    EXPECT_FALSE(onCore(host->status()).awake);
    // The first create belongs to the start, the middle pair to the off and on, and the last
    // release to the final switch-off. The status before it has waited for that release, so the
    // record is complete.
    EXPECT_EQ(gate->seen(), (std::vector<std::string>{"create", "release", "create", "release"}));
    EXPECT_FALSE(gate->calledOnCore) << "logind was called on the core thread";
}

TEST_F(GatewayHostTest, StatusDoesNotWaitForABusyWorkerPool)
{
    auto host = make(options());
    onCore(host->start());
    // Every worker is busy with something long (a signing process, say).
    auto gate = std::make_shared<std::promise<void>>();
    const std::shared_future<void> opened = gate->get_future().share();
    auto busy = std::make_shared<std::atomic<int>>(0);
    // The jobs hold the future and the counter by value, so they do not depend on this function's
    // locals. The loop below waits until four of them have begun; merely queued jobs would not
    // keep the workers busy.
    for (int i = 0; i < 4; ++i)
        asio::post(WorkerPool::pool(), [opened, busy] {
            ++*busy;
            opened.wait();
        });
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (*busy < 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    auto status = loop.spawn(host->status());
    // The result is noted before the gate opens, since afterwards even a status that had needed a
    // worker would come through. The workers are released before the checks, so a failure does not
    // leave them blocked.
    const bool answered = status.wait_for(3s) == std::future_status::ready;
    gate->set_value();
    EXPECT_TRUE(answered) << "the status waited for a worker although no keep-awake call was under way";
    EXPECT_TRUE(status.get().running);
}

TEST_F(GatewayHostTest, TwoStopsAtOnce)
{
    auto host = make(options());
    onCore(host->start());
    std::future<void> first;
    std::future<void> second;
    // Spawning both stops from one handler keeps the first from finishing before the second is
    // asked for, so they really overlap.
    onCore([&] {
        first = asio::co_spawn(loop.context(), host->stop(), asio::use_future);
        second = asio::co_spawn(loop.context(), host->stop(), asio::use_future);
    });
    second.get();
    // A zero wait only asks whether the future is ready. The second stop was waited for first, so
    // this shows that it did not return while the first was still tearing down.
    EXPECT_EQ(first.wait_for(0s), std::future_status::ready) << "the second stop ended before the first";
    first.get();
    EXPECT_TRUE(lockIsFree());
    EXPECT_FALSE(onCore(host->status()).running);
}

TEST_F(GatewayHostTest, OneGatewayPerFolder)
{
    auto first = make(options());
    ASSERT_TRUE(onCore(first->start()).running);
    auto second = make(options());
    EXPECT_EQ(failure(second), "Velmora is already running for this folder (another process owns gateway.lock).");
    EXPECT_FALSE(onCore(second->status()).running);
    EXPECT_TRUE(onCore(first->status()).running);
    // Goes through the socket file and not through the host object: the refused second start must
    // not have removed or replaced the socket of the first gateway.
    EXPECT_EQ(ControlClient::call(home.controlSocket(), R"({"cmd":"status"})", 5000).find(R"("running":true)") !=
                  std::string::npos,
              true);
}

TEST_F(GatewayHostTest, RefusedBotServiceAddress)
{
    auto o = options();
    o.bdkBaseURL = "https://example.com/v0/grokbot/sessions";
    auto host = make(o);
    EXPECT_EQ(failure(host), "the Vare Zid API address must be the service's public address or a loopback test server");
    EXPECT_FALSE(fs::exists(home.root())) << "refused before anything";

    // An injected transport is trusted with any address.
    onCore([&] { o.transport = std::make_shared<CurlTransport>(loop.context()); });
    auto injected = make(o);
    EXPECT_TRUE(onCore(injected->start()).running);
    onCore(injected->stop());
    // o still holds its own reference to the transport, so it is dropped on the core thread, where
    // the transport was made.
    onCore([&] { o.transport.reset(); });
}

TEST_F(GatewayHostTest, AFailedStartIsUndone)
{
    // The HTTP port is taken.
    test::TakenPort taken;
    const int port = taken.port();

    auto o = options();
    o.port = port;
    o.keepAwake = true;
    auto host = make(o);
    EXPECT_EQ(failure(host), "cannot listen on 127.0.0.1:" + std::to_string(port) + " (address already in use)");
    EXPECT_TRUE(lockIsFree());
    EXPECT_FALSE(host->activity()->isOpen());
    EXPECT_EQ(*awakeHeld, 0);
    // The listener never came up, so port and bind keep their initial values. When the control
    // socket fails further down, the HTTP server had already been listening and both values are
    // filled in.
    const auto failed = onCore(host->status());
    EXPECT_FALSE(failed.running);
    EXPECT_EQ(failed.port, 0);
    EXPECT_EQ(failed.bind, "");
    taken.close();
    EXPECT_TRUE(onCore(host->start()).running) << "a later start succeeds";
    onCore(host->stop());

    // The control socket cannot be made: the HTTP server that had started is stopped again, and its
    // port and bind address stay in the status.
    test::spit(home.controlSocket(), "not a socket");
    auto blocked = make(options());
    EXPECT_EQ(failure(blocked), "control.sock exists and is not a socket");
    const auto s = onCore(blocked->status());
    EXPECT_FALSE(s.running);
    EXPECT_GT(s.port, 0);
    EXPECT_EQ(s.bind, "127.0.0.1");
    EXPECT_TRUE(lockIsFree());
    EXPECT_EQ(test::slurp(home.controlSocket()), "not a socket");

    // A folder whose socket path would be longer than the socket takes.
    test::TempDir other;
    // With a temporary path of L characters, the separator and 110 - L letters make 111 characters
    // for the folder alone, more than the 108 bytes Linux has for a socket path. L must not exceed
    // 110, because the subtraction is unsigned.
    const fs::path deep = other / std::string(110 - other.path().string().size(), 'd');
    auto far = options();
    far.home = Home(deep);
    EXPECT_EQ(failure(make(far)), "the control socket path is too long");
}

TEST_F(GatewayHostTest, ControlCommands)
{
    auto host = make(options());
    const auto running = onCore(host->start());
    const auto call = [&](const std::string& request) {
        return ControlClient::call(home.controlSocket(), request, 5000);
    };

    // The extra member x is ignored, so a request may carry more than the command needs.
    EXPECT_EQ(json::parse(call(R"({"cmd":"status","x":1})")).get<GatewayStatus>(), running);
    EXPECT_EQ(call(R"({"cmd":"activity"})"), R"({"records":[]})");

    onCore([&] {
        // Ids are padded to 16 digits, for example 14 zeros and "07" for i = 7, so their text
        // order matches their numeric order. at grows by 1 ms with each record, which makes number
        // 59 the newest.
        for (int i = 0; i < 60; ++i) {
            ActivityRecord r;
            r.id = std::string(14, '0') + (i < 10 ? "0" : "") + std::to_string(i);
            r.at = 1'700'000'000'000.0 + i;
            r.tokenId = "0123456789ab";
            r.label = "Ask/Anna";
            r.mode = "single";
            r.outcome = "answered";
            host->activity()->add(r);
        }
    });
    struct Case {
        std::string request;
        // A missing limit or one that is not a number gives 50, while 0 and -3 are raised to 1.
        // The last value is 2^64 - 1: read as a signed number it would be -1 and give one record,
        // but all 60 come back.
        std::size_t records;
    } limits[] = {
        {R"({"cmd":"activity"})", 50},           {R"({"cmd":"activity","limit":0})", 1},
        {R"({"cmd":"activity","limit":-3})", 1}, {R"({"cmd":"activity","limit":3})", 3},
        {R"({"cmd":"activity","limit":3.0})", 3}, {R"({"cmd":"activity","limit":"3"})", 50},
        {R"({"cmd":"activity","limit":20000})", 60}, {R"({"cmd":"activity","limit":18446744073709551615})", 60},
    };
    for (const auto& c : limits)
        EXPECT_EQ(json::parse(call(c.request)).at("records").size(), c.records) << c.request;
    const std::string newest = call(R"({"cmd":"activity","limit":1})");
    // The text is compared whole, which fixes the order of the keys, the escaped slash in the
    // label and the absence of the optional fields that were not set.
    EXPECT_EQ(newest, R"({"records":[{"at":1700000000059,"durationMs":0,"id":"0000000000000059","label":"Ask\/Anna",)"
                      R"("mode":"single","outcome":"answered","tokenId":"0123456789ab","tooLong":false}]})");

    const auto status = json::parse(call(R"({"cmd":"status"})"));
    EXPECT_EQ(status.at("lastAt"), 1700000000059.0);
    EXPECT_EQ(status.at("lastOutcome"), "answered");

    EXPECT_EQ(call(R"({"cmd":"clear"})"), R"({"ok":true})");
    EXPECT_EQ(call(R"({"cmd":"activity"})"), R"({"records":[]})");
    EXPECT_EQ(eventsNamed("activity-cleared").size(), 1u);

    // A line nested deeper than any command needs is no command either.
    const std::string nested = R"({"cmd":"status","x":)" + test::deeplyNested(60000) + "}";
    for (const std::string unknown : {"", "[]", "\"status\"", "{", R"({"cmd":"STATUS"})", R"({"cmd":1})", "{}"})
        EXPECT_EQ(call(unknown), R"({"error":"unknown command"})") << unknown;
    EXPECT_EQ(call(nested), R"({"error":"unknown command"})");

    // The database cannot be read or made again.
    onCore(host->activity()->close());
    fs::remove_all(home.activity());
    test::spit(home.activity(), "in the way");
    EXPECT_EQ(call(R"({"cmd":"activity"})"), R"({"error":"cannot read activity"})");
    EXPECT_EQ(call(R"({"cmd":"clear"})"), R"({"error":"cannot clear activity"})");
    EXPECT_EQ(eventsNamed("activity-cleared").size(), 1u);
    fs::remove(home.activity());

    // A handler whose host has gone.
    std::weak_ptr<GatewayHost> gone;
    {
        // This host is kept out of hosts so that brief is its only owner. Resetting it on the core
        // thread leaves the weak pointer empty, and the handler has to answer without a host.
        auto brief = GatewayHost::create(loop.context(), options());
        gone = brief;
        onCore([&] { brief.reset(); });
    }
    EXPECT_EQ(onCore(GatewayWiring::controlHandler(gone)("{\"cmd\":\"status\"}")), R"({"error":"stopped"})");
}

TEST_F(GatewayHostTest, AQuestionThroughTheRunningGateway)
{
    const auto [seeded, host, running] = startSeeded();
    EXPECT_EQ(running.credential, "saved");
    EXPECT_EQ(running.bots, 1);
    EXPECT_EQ(std::get<std::string>(eventsNamed("listening").at(0).at("credential").value()), "saved");

    const auto reply = http(running.port, "/v1/ask", "POST", R"({"bot":"a","text":"What time is it?","v":"1"})",
                            {{"X-Velmora-Token", seeded.token}, {"Content-Type", "application/json"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("What time is it"), std::string::npos) << reply.body;

    const auto after = onCore(host->status());
    EXPECT_EQ(after.accepted, "ok") << "the verdict reached the credential status";
    EXPECT_EQ(after.lastOutcome, "answered");
    TokenRecord record;
    // Token records are read on the core thread, as the running host uses the same store there.
    // refresh comes first so that the record shows the state after the answer.
    onCore([&] {
        host->tokens()->refresh();
        record = host->tokens()->records().front();
    });
    EXPECT_EQ(record.state, TokenState::active) << "taken over by its first answer";
    EXPECT_TRUE(record.answeredHereAt.has_value());

    // A key the service refuses.
    Credentials(home.apiKey(), dir / "home").save(std::string(test::FakeBdk::rejectedKey));
    http(running.port, "/v1/ask", "POST", R"({"text":"Again?"})", {{"X-Velmora-Token", seeded.token}});
    EXPECT_EQ(onCore(host->status()).accepted, "rejected");
}

TEST_F(GatewayHostTest, TheSweepRunsEveryPeriodAndNotAtStart)
{
    auto o = options();
    o.cleanupMs = -5; // every 10 ms
    auto host = make(o);
    onCore(host->start());
    EXPECT_TRUE(eventsNamed("artifacts-removed").empty());
    // The file is put there only after the start has finished, so it is left to a periodic sweep.
    // The loop below polls for up to 20 s and ends as soon as the event appears.
    test::spit(home.shortcuts() / "0123456789ab.shortcut", "left behind");
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (eventsNamed("artifacts-removed").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    const auto removed = eventsNamed("artifacts-removed");
    ASSERT_EQ(removed.size(), 1u) << "one event for what was there, none for sweeps that found nothing";
    EXPECT_EQ(std::get<std::int64_t>(removed[0].at("count").value()), 1);
    EXPECT_FALSE(fs::exists(home.shortcuts() / "0123456789ab.shortcut"));

    // The log file is written anew when a reset empties the logs folder.
    onCore(host->stop());
    fs::remove(home.logs() / "velmora.jsonl");
    host->log()({{"event", "after-reset"}});
    const auto logUntil = std::chrono::steady_clock::now() + 20s;
    // The line may reach the file after the log call has returned, so the file is polled and not
    // read just once.
    while (test::slurp(home.logs() / "velmora.jsonl").find("after-reset") == std::string::npos &&
           std::chrono::steady_clock::now() < logUntil)
        std::this_thread::sleep_for(5ms);
    EXPECT_NE(test::slurp(home.logs() / "velmora.jsonl").find("after-reset"), std::string::npos);
}

// What the wiring binds: the saved key is kept out of stored texts, a bot pinned by voice marks
// its token used, and the service's verdict on the key in use is recorded whenever it comes.
TEST_F(GatewayHostTest, TheWiringKeepsTheKeyOutMarksPinsAndFollowsVerdicts)
{
    const auto [seeded, host, running] = startSeeded();
    // A second store on the same files issues the entry token while the gateway is running, so the
    // gateway has to pick up a token that its own store did not create.
    TokenStore tokens(home.tokens(), home.shortcuts());
    tokens.load();
    const auto entry = test::run(tokens.issue({.bots = {{seeded.bot, seeded.sessionId}}, .label = "Ask by name",
                                               .kind = TokenKind::ask, .mode = ShortcutMode::entry}));
    const auto ask = [&](const std::string& token, const std::string& body) {
        return http(running.port, "/v1/ask", "POST", body, {{"X-Velmora-Token", token}});
    };

    // The question contains the seeded key word for word. Both stored texts must exist and must
    // not hold even its beginning, test-key.
    EXPECT_EQ(ask(seeded.token, R"({"text":"Is test-key-0123456789 the key?"})").status, 200);
    const auto records = onCore(host->activity()->recent(10));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, "answered");
    for (const auto& text : {records[0].question, records[0].spoken}) {
        ASSERT_TRUE(text);
        EXPECT_EQ(text->find("test-key"), std::string::npos) << *text;
    }
    EXPECT_EQ(onCore(host->status()).accepted, "ok");

    // The same key, refused later: the status follows.
    fake.inject({.call = test::FakeBdk::Call::messages, .status = 401});
    ask(seeded.token, R"({"text":"Still there?"})");
    EXPECT_EQ(onCore(host->status()).accepted, "rejected");

    // The token carries a single bot, so the opening step settles on it at once and asks for the
    // question. No question has been sent with this token when its use is checked.
    const auto opened = ask(entry.token, R"({"v":"2","step":"0","run":"","last":"10"})");
    EXPECT_EQ(json::parse(opened.body).at("say"), "Anna. What would you like to ask?");
    std::optional<double> usedAt;
    onCore([&] {
        host->tokens()->refresh();
        for (const auto& r : host->tokens()->records())
            if (r.id == entry.id)
                usedAt = r.usedAt;
    });
    EXPECT_TRUE(usedAt) << "the pin marks the entry token used";
}

// The stop waits for the ask service's queued cursor write and gives the folder up only after it.
TEST_F(GatewayHostTest, TeardownFlushesBeforeGivingUpTheFolder)
{
    const auto [seeded, host, running] = startSeeded();

    // Another writer holds state.json, so the cursor write of the answer waits.
    FileLock held = test::run(FileLock::acquire(home.state(), 0));
    EXPECT_EQ(http(running.port, "/v1/ask", "POST", R"({"text":"Hi?"})", {{"X-Velmora-Token", seeded.token}}).status,
              200);
    // Spawned so that this thread stays free to release the lock the stop is waiting for. For 300
    // ms the stop must stay pending and the folder must stay locked.
    auto stopping = loop.spawn(host->stop());
    EXPECT_EQ(stopping.wait_for(300ms), std::future_status::timeout) << "the stop did not wait for the write";
    EXPECT_FALSE(lockIsFree()) << "the folder was given up before the write";
    held.release();
    stopping.get();
    EXPECT_TRUE(lockIsFree());
    // A fresh store reads the file from disk. The seeded cursor was "0", so any other value proves
    // that the queued write landed before the stop ended.
    StateStore state(home.state());
    state.load();
    EXPECT_NE(state.data().cursors.at(seeded.bot).cursor, "0");
}

// The user's stored keep-awake choice, once given, decides over the start option.
TEST_F(GatewayHostTest, KeepAwakeChoiceBeforeTheStartOption)
{
    // Without a choice the option decides, as in the first two rows. The last two set choice and
    // option against each other, and the choice wins in both directions.
    const struct {
        bool option;
        std::optional<bool> choice;
        bool held;
    } cases[] = {
        {false, std::nullopt, false},
        {true, std::nullopt, true},
        {true, false, false},
        {false, true, true},
    };
    for (const auto& c : cases) {
        auto o = options();
        o.keepAwake = c.option;
        auto host = make(o);
        if (c.choice)
            onCore([&] { host->setKeepAwake(*c.choice); });
        EXPECT_EQ(onCore(host->start()).awake, c.held) << c.option << " " << c.choice.value_or(-1);
        EXPECT_EQ(*awakeHeld, c.held ? 1 : 0);
        // All cases share one data folder, so each host must give up the gateway lock before the
        // next one can start.
        onCore(host->stop());
    }
}

// The start has just swept: the first sweep of its own comes one period later.
TEST_F(GatewayHostTest, TheFirstSweepWaitsOnePeriod)
{
    // Keep-awake is taken after the start's own sweep and before the periodic one begins: a file
    // left behind then is the next sweep's to remove.
    struct LeavesAFile : FakeAwake {
        fs::path file;
        std::optional<std::uint32_t> createAssertion(const std::string& why) override
        {
            test::spit(file, "left behind");
            return FakeAwake::createAssertion(why);
        }
    };
    auto awake = std::make_unique<LeavesAFile>();
    awake->file = home.shortcuts() / "0123456789ab.shortcut";
    // The path is copied because awake is moved into the host below and can no longer be read
    // through this pointer.
    const fs::path leftBehind = awake->file;
    auto o = options();
    o.cleanupMs = 60000;
    o.keepAwake = true;
    hosts.push_back(GatewayHost::create(loop.context(), o, std::move(awake)));
    onCore(hosts.back()->start());
    ASSERT_TRUE(fs::exists(leftBehind));
    // 300 ms is far below the period of 60000 ms, so a sweep within this time could only be one
    // that ran right after the start.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(fs::exists(leftBehind));
    EXPECT_TRUE(eventsNamed("artifacts-removed").empty());
}

} // namespace
} // namespace velmora
