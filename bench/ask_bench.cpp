// The ask engine against the fake bot service over loopback HTTP, run by hand: build/bench/ask_bench
// - BM_AskOverhead: how much longer a question takes than the bot's answer delay D, by pollMs. The
//   polls keep a fixed pace from the send, so one D gives one overhead: arg 1 sweeps D over a
//   poll interval (the average then is about half an interval), arg 0 keeps D = 300 ms.
// - BM_ManyBotsAtOnce: 200 questions to 200 bots at once; heap held per question in flight.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "core/ask/ask_service.hpp"
#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

constexpr std::int64_t answerDelayMs = 300;

// A data folder with `bots` bots on their own fake sessions, and an ask service over them.
struct Rig {
    test::TempDir dir;
    asio::io_context ctx;
    test::FakeBdk fake;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>(ctx);
    std::shared_ptr<AskService> service;

    Rig(int bots, std::int64_t pollMs)
    {
        ConfigData config;
        StateData state;
        for (int i = 0; i < bots; ++i) {
            const std::string key = "bot-" + std::to_string(i);
            const std::string id = fake.createSession(key);
            config.bots[key] = BotEntry { "Bot " + std::to_string(i), id, true, StyleHint::standard(), {} };
            state.cursors[key] = Cursor { "0", "0", 0, id };
        }
        config.settings.pollMs = pollMs;
        config.settings.answerBudgetMs = 20000;
        FileUtil::writeJSON(dir / "config.json", config);
        FileUtil::writeJSON(dir / "state.json", state);
        fake.setAnswer(test::FakeBdk::Answer { .afterMs = answerDelayMs });

        AskService::Options o;
        o.config = std::make_shared<ConfigStore>(dir / "config.json");
        o.state = std::make_shared<StateStore>(dir / "state.json");
        o.config->load();
        o.state->load();
        o.log = [](LogEvent) {};
        o.traceIdle = { 0, 1000 };
        o.bdk = [this]() -> asio::awaitable<std::optional<BdkSession>> {
            co_return BdkSession { std::make_shared<HTTPBdkClient>("bench-key", fake.baseURL(), transport, 10000), 1,
                                   "bench-key" };
        };
        service = AskService::create(ctx.get_executor(), o);
    }

    ~Rig()
    {
        service.reset();
        ctx.restart();
        ctx.run();
    }

    static AskRequest question(int bot)
    {
        AskRequest r;
        r.botKey = "bot-" + std::to_string(bot);
        r.text = "How far is the moon?";
        return r;
    }
};

void BM_AskOverhead(benchmark::State& state)
{
    const std::int64_t pollMs = state.range(0);
    const bool sweep = state.range(1) != 0;
    Rig rig(1, pollMs);
    double overheadMs = 0;
    double worstMs = 0;
    std::int64_t failures = 0;
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::int64_t delayMs = answerDelayMs + (sweep ? (i++ % 10) * pollMs / 10 : 0);
        rig.fake.setAnswer(test::FakeBdk::Answer { .afterMs = delayMs });
        const auto start = std::chrono::steady_clock::now();
        const AskResult r = runBlocking(rig.ctx, rig.service->ask(Rig::question(0)));
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        failures += r.outcome != "answered";
        overheadMs += took - static_cast<double>(delayMs);
        worstMs = std::max(worstMs, took - static_cast<double>(delayMs));
        state.SetIterationTime(took / 1000.0);
    }
    state.counters["overhead_ms"] = overheadMs / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worstMs;
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_AskOverhead)->Args({ 500, 0 })->Args({ 500, 1 })->Args({ 50, 0 })->Args({ 50, 1 })->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ManyBotsAtOnce(benchmark::State& state)
{
    const int bots = static_cast<int>(state.range(0));
    Rig rig(bots, 50);
    std::int64_t answered = 0;
    double heapPerQuestion = 0;
    for (auto _ : state) {
        answered = 0;
        const std::size_t heapBefore = mallinfo2().uordblks;
        std::size_t heapPeak = heapBefore;
        int done = 0;
        auto all = [&]() -> asio::awaitable<void> {
            auto ex = co_await asio::this_coro::executor;
            for (int i = 0; i < bots; ++i)
                asio::co_spawn(ex, [&, i]() -> asio::awaitable<void> {
                    const AskResult r = co_await rig.service->ask(Rig::question(i));
                    answered += r.outcome == "answered";
                    ++done;
                }, asio::detached);
            // Sample the heap while every question waits for its answer.
            asio::steady_timer t(ex);
            while (done < bots) {
                t.expires_after(std::chrono::milliseconds(20));
                co_await t.async_wait(asio::use_awaitable);
                if (done == 0)
                    heapPeak = std::max(heapPeak, mallinfo2().uordblks);
            }
        };
        runBlocking(rig.ctx, all());
        heapPerQuestion = static_cast<double>(heapPeak - heapBefore) / bots;
    }
    state.counters["answered"] = static_cast<double>(answered);
    state.counters["heap_per_question_B"] = heapPerQuestion;
}
BENCHMARK(BM_ManyBotsAtOnce)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
