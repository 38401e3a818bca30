// Activity database, run by hand: build/bench/activity_bench
// Records added per second through the batched writer (a burst of `batch` adds, then the flush
// that writes them), and recent(200) on 100,000 records. Each has a floor measured in the same
// run: the same work straight on the connection, without the store's queue and thread hop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include "core/async/core_loop.hpp"
#include "gateway/activity_db.hpp"
#include "gateway/activity_store.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

ActivityRecord sample(std::int64_t n)
{
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(n));
    ActivityRecord r;
    r.id = id;
    r.at = 1'700'000'000'000.0 + static_cast<double>(n);
    r.durationMs = 2400;
    r.baselineMs = 40;
    r.sendMs = 90;
    r.replyMs = 2100;
    r.tokenId = "0123456789ab";
    r.label = "Ask Writer";
    r.mode = "conversation";
    r.siriLang = "en-US";
    r.botKey = "writer";
    r.botName = "Writer";
    r.run = 12;
    r.step = 3;
    r.question = "What is the weather going to be like tomorrow morning in the city centre?";
    r.spoken = "Tomorrow morning will be cloudy with light rain, around twelve degrees, clearing by noon.";
    r.outcome = "answered";
    r.delivery = 1;
    r.interim = 0;
    return r;
}

// Per-operation latencies as counters: median and p99 in microseconds.
void reportLatencies(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

double usSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct OpenStore {
    test::TempDir tmp;
    asio::io_context ctx;
    std::shared_ptr<ActivityStore> store =
        ActivityStore::create(ctx.get_executor(), {tmp / "Activity", {}, [](const auto&) { return true; }, {}});
    OpenStore() { runBlocking(ctx, store->open()); }
    ~OpenStore() { runBlocking(ctx, store->close()); }
};

// A burst of adds on the core thread, then the flush that writes them (what the write task does).
void addThroughStore(benchmark::State& state)
{
    OpenStore s;
    const auto batch = state.range(0);
    std::int64_t n = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::int64_t i = 0; i < batch; ++i)
            s.store->add(sample(n++));
        runBlocking(s.ctx, s.store->flush());
        us.push_back(usSince(start));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
    reportLatencies(state, us);
}
BENCHMARK(addThroughStore)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Floor: the same records in one transaction straight on the connection.
void addFloor(benchmark::State& state)
{
    test::TempDir tmp;
    ActivityDb db(tmp / "Activity");
    db.open([](const auto&) { return true; });
    const auto batch = state.range(0);
    std::int64_t n = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        ActivityDb::Batch b;
        for (std::int64_t i = 0; i < batch; ++i)
            b.records.push_back(sample(n++));
        db.write(b);
        us.push_back(usSince(start));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
    reportLatencies(state, us);
}
BENCHMARK(addFloor)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The core thread's share of one add: what a request pays.
void addOnCoreThread(benchmark::State& state)
{
    OpenStore s;
    std::int64_t n = 0;
    const ActivityRecord r = sample(0);
    for (auto _ : state) {
        ActivityRecord copy = r;
        copy.id[0] = static_cast<char>('a' + (n++ % 6));
        s.store->add(std::move(copy));
        if (n % 1000 == 0) {
            state.PauseTiming();
            runBlocking(s.ctx, s.store->flush());
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(addOnCoreThread)->Unit(benchmark::kNanosecond);

constexpr std::int64_t bigCount = 100000;

void fill(ActivityDb& db)
{
    for (std::int64_t n = 0; n < bigCount;) {
        ActivityDb::Batch b;
        for (int i = 0; i < 1000; ++i)
            b.records.push_back(sample(n++));
        db.write(b);
    }
}

void recentThroughStore(benchmark::State& state)
{
    OpenStore s;
    {
        ActivityDb db(s.tmp / "Activity");
        db.open([](const auto&) { return true; });
        fill(db);
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto records = runBlocking(s.ctx, s.store->recent(200));
        us.push_back(usSince(start));
        if (records.size() != 200)
            state.SkipWithError("short read");
    }
    reportLatencies(state, us);
}
BENCHMARK(recentThroughStore)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Floor: the same read straight on the connection.
void recentFloor(benchmark::State& state)
{
    test::TempDir tmp;
    ActivityDb db(tmp / "Activity");
    db.open([](const auto&) { return true; });
    fill(db);
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(db.recent(200));
        us.push_back(usSince(start));
    }
    reportLatencies(state, us);
}
BENCHMARK(recentFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
