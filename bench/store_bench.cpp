// The stores' per-question costs, run by hand: build/bench/store_bench
//
// Each measured case reports the median and p99 of its samples (counters median_us, p99_us) and the
// same for a floor measured in the same run (floor_median_us, floor_p99_us), the least work the case
// cannot avoid: the digest and the file check for a token check, one lock cycle more for admission,
// the fingerprint for an unchanged refresh, a parse of the file for a changed one, one atomic write
// of the same bytes for a cursor write. core_cpu_us is the core thread's CPU time per cursor write.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "core/ask/ask_service.hpp"
#include "core/async/core_loop.hpp"
#include "core/store/bot_lifecycle.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

// Per-sample durations in microseconds; median and p99 by rank.
struct Samples {
    // Already in microseconds, so a caller holding a figure in that unit may push it directly, as
    // the processor-time samples do. rank() sorts this vector in place, so the order of arrival is
    // lost after the first call.
    std::vector<double> us;

    void add(std::chrono::steady_clock::duration d) { us.push_back(std::chrono::duration<double, std::micro>(d).count()); }

    // Nearest rank without interpolation: q in 0..1 is scaled to the last index and rounded. Of
    // 2,000 samples, 0.5 gives 1000.0, so index 1000, the upper of the two middle values; 0.99
    // gives 1979.51, so index 1979, with 20 samples above it.
    double rank(double q)
    {
        // Without this return, size() - 1 would wrap around on an empty vector and the index below
        // would be out of range.
        if (us.empty())
            return 0;
        std::sort(us.begin(), us.end());
        const auto i = static_cast<std::size_t>(q * static_cast<double>(us.size() - 1) + 0.5);
        return us[std::min(i, us.size() - 1)];
    }
};

// Time the calling thread spent running, not time it slept or waited. Only the difference of two
// readings taken on the same thread means anything.
double threadCpuUs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Times `op` and `floor` in alternation, one sample each per iteration, and reports both.
void measure(benchmark::State& state, const std::function<void()>& op, const std::function<void()>& floor,
             const std::function<void()>& before = {})
{
    // Kept apart so that each gets its own median and p99. Because the two alternate, a slow
    // change in the machine's load falls on both and largely cancels out of the ratio.
    Samples ops;
    Samples floors;
    for (auto _ : state) {
        // Preparation runs ahead of the clock reading, so its cost enters neither sample.
        if (before)
            before();
        auto t0 = std::chrono::steady_clock::now();
        op();
        auto t1 = std::chrono::steady_clock::now();
        ops.add(t1 - t0);
        // The registrations that reach this function use UseManualTime, so the time the library
        // reports is this value alone: op without the floor or the preparation.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // Prepared a second time because op may have used up the first preparation; the floor then
        // starts from the same state as op did.
        if (before)
            before();
        t0 = std::chrono::steady_clock::now();
        floor();
        floors.add(std::chrono::steady_clock::now() - t0);
    }
    state.counters["median_us"] = ops.rank(0.5);
    state.counters["p99_us"] = ops.rank(0.99);
    state.counters["floor_median_us"] = floors.rank(0.5);
    state.counters["floor_p99_us"] = floors.rank(0.99);
    // How many times the floor's median the operation costs: 30 us over a floor of 20 us gives
    // 1.5. A floor median of 0 reports 0 instead of dividing by it.
    state.counters["ratio"] = floors.rank(0.5) > 0 ? ops.rank(0.5) / floors.rank(0.5) : 0;
}

std::string botKey(int i)
{
    return "bot-" + std::to_string(i);
}

// Config entries, cursors and token grants all take a bot's session from here, so that they agree
// for the same index: bot 5 has "1000005" in each of the three files.
std::string sessionOf(int i)
{
    return std::to_string(1000000 + i);
}

// Twelve hex digits padded with zeros, so 255 becomes "0000000000ff". With the terminating zero
// that is 13 bytes of the 16; an int needs at most eight digits, so the width never grows.
std::string tokenId(int i)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%012x", i);
    return buffer;
}

// Derived from the index so that a benchmark can present the plain secret again, while the token
// file holds only its hash.
std::string secretOf(int i)
{
    return "secret-" + tokenId(i);
}

// A data folder with n bots, n cursors and n active tokens, token i granting bot i.
struct DataFolder {
    // Must stay ahead of the three paths: members are initialised in the order of declaration, and
    // the paths are built from it.
    test::TempDir dir;
    std::filesystem::path config = dir / "config.json";
    std::filesystem::path stateFile = dir / "state.json";
    std::filesystem::path tokensFile = dir / "tokens.json";
    // The benchmarks take indices modulo this count, so it must be above zero.
    int n;

    explicit DataFolder(int count) : n(count)
    {
        ConfigData c;
        StateData s;
        TokenFile t;
        for (int i = 0; i < n; ++i) {
            c.bots[botKey(i)] = BotEntry{"Bot " + std::to_string(i), sessionOf(i), true, StyleHint::standard(), {}};
            // The cursor benchmarks start counting at 100 and increment before they write, so
            // their first value, "101", already differs from what is stored here.
            s.cursors[botKey(i)] = Cursor{"100", "100", 1.0, sessionOf(i)};
            TokenRecord r;
            r.id = tokenId(i);
            r.hash = TokenStore::sha256Hex(secretOf(i));
            r.label = "Label " + std::to_string(i);
            r.bots = {BotGrant{botKey(i), sessionOf(i)}};
            r.state = TokenState::active;
            // emplace() returns a reference to the value it has just stored, so both times become
            // 1.0 in one statement.
            r.createdAt = r.activatedAt.emplace(1.0);
            r.usedAt = 1.0;
            t.tokens.push_back(std::move(r));
        }
        FileUtil::writeJSON(config, c);
        FileUtil::writeJSON(stateFile, s);
        FileUtil::writeJSON(tokensFile, t);
    }
};

// Times a token check that must succeed, against a floor run through runBlocking too, so that the
// cost of starting a coroutine and driving the loop is in both figures.
void BM_Verify(benchmark::State& state)
{
    DataFolder data(static_cast<int>(state.range(0)));
    TokenStore tokens(data.tokensFile, data.dir / "Shortcuts");
    tokens.load();
    asio::io_context ctx;
    // An entry from the middle (index 500 of 1,000), so that a search from either end of the list
    // would pass about half the records and not profit from a lucky position.
    const int middle = data.n / 2;
    // Once false it stays false, so a single refusal among the samples fails the case after the
    // loop: the time of a refusal is not the time of a check.
    bool ok = true;
    measure(
        state,
        [&] {
            const auto r = runBlocking(ctx, tokens.verify(secretOf(middle), botKey(middle), std::nullopt,
                                                          TokenKind::ask, {}, false));
            ok = ok && r.isOK();
        },
        [&] {
            // The closure is a temporary that the coroutine refers to for its captures. It lives
            // until the end of this full expression, and runBlocking returns only within it; a
            // coroutine kept for later would be left with dangling references.
            runBlocking(ctx, [&]() -> asio::awaitable<void> {
                benchmark::DoNotOptimize(FileUtil::fingerprint(data.tokensFile));
                benchmark::DoNotOptimize(TokenStore::sha256(secretOf(middle)));
                // Nothing here is awaited, so this statement is what makes the lambda a coroutine.
                co_return;
            }());
        });
    if (!ok)
        state.SkipWithError("verify refused a valid token");
}
// A fixed number of iterations keeps the sample size behind the p99 the same for each folder size.
BENCHMARK(BM_Verify)->Arg(10)->Arg(100)->Arg(1000)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Admit(benchmark::State& state)
{
    DataFolder data(static_cast<int>(state.range(0)));
    auto config = std::make_shared<ConfigStore>(data.config);
    auto cursors = std::make_shared<StateStore>(data.stateFile);
    auto tokens = std::make_shared<TokenStore>(data.tokensFile, data.dir / "Shortcuts");
    config->load();
    tokens->load();
    BotLifecycle lifecycle(config, cursors, tokens);
    asio::io_context ctx;
    const int middle = data.n / 2;
    bool ok = true;
    measure(
        state,
        [&] {
            const auto r = runBlocking(
                ctx, lifecycle.admit(secretOf(middle), botKey(middle), std::nullopt, TokenKind::ask, false));
            ok = ok && r.isOK();
        },
        [&] {
            runBlocking(ctx, [&]() -> asio::awaitable<void> {
                // Locks the config file, then fingerprints both files and digests the secret while
                // holding it, so the floor contains one whole lock cycle besides the work of the
                // token check's floor.
                auto lock = co_await FileLock::acquire(data.config, FileLock::storeTimeoutMs);
                benchmark::DoNotOptimize(FileUtil::fingerprint(data.config));
                benchmark::DoNotOptimize(FileUtil::fingerprint(data.tokensFile));
                benchmark::DoNotOptimize(TokenStore::sha256(secretOf(middle)));
                lock.release();
            }());
        });
    if (!ok)
        state.SkipWithError("admit refused a valid token");
}
BENCHMARK(BM_Admit)->Arg(10)->Arg(100)->Arg(1000)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ConfigRefreshUnchanged(benchmark::State& state)
{
    DataFolder data(static_cast<int>(state.range(0)));
    ConfigStore config(data.config);
    // Loaded before the timing starts, and nothing writes the file afterwards, so each refresh
    // meets the file it already knows.
    config.load();
    measure(
        state, [&] { config.refresh(); },
        [&] { benchmark::DoNotOptimize(FileUtil::fingerprint(data.config)); });
}
BENCHMARK(BM_ConfigRefreshUnchanged)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ConfigRefreshChanged(benchmark::State& state)
{
    DataFolder data(static_cast<int>(state.range(0)));
    ConfigStore config(data.config);
    config.load();
    // Read once and written back before each sample, so the content and its size stay constant
    // while the file is replaced. The dereference relies on DataFolder having written the file.
    const std::string bytes = *FileUtil::readIfExists(data.config);
    // A new version of the same content before each sample (a fresh inode: the fingerprint changes).
    measure(
        state, [&] { config.refresh(); },
        [&] { benchmark::DoNotOptimize(FileUtil::readJSONValue(data.config)); },
        [&] { FileUtil::writePrivateFile(data.config, bytes); });
}
BENCHMARK(BM_ConfigRefreshChanged)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One cursor write on an idle store, timed to its end; core_cpu_us is what the core thread spent.
void BM_CursorWrite(benchmark::State& state)
{
    DataFolder data(static_cast<int>(state.range(0)));
    StateStore cursors(data.stateFile);
    cursors.load();
    asio::io_context ctx;
    // Serves as cursor value and as bot selector, so successive writes go to successive bots with
    // a value not used before. With 10 bots, 100 picks bot 0, which stores "101"; then 101 picks
    // bot 1, which stores "102".
    long next = 100;
    double cpu = 0;
    Samples cpuSamples;
    measure(
        state,
        [&] {
            const int bot = static_cast<int>(next % data.n);
            ++next;
            // Read inside the operation, right around the write, so the floor's own reading and
            // writing of the file stays out of the processor time.
            const double c0 = threadCpuUs();
            runBlocking(ctx, cursors.setCursor(botKey(bot), std::to_string(next), std::to_string(next), sessionOf(bot),
                                               false));
            cpu = threadCpuUs() - c0;
            cpuSamples.us.push_back(cpu);
        },
        [&] { FileUtil::writePrivateFile(data.stateFile, *FileUtil::readIfExists(data.stateFile)); });
    state.counters["core_cpu_us"] = cpuSamples.rank(0.5);
    state.counters["core_cpu_p99_us"] = cpuSamples.rank(0.99);
}
BENCHMARK(BM_CursorWrite)->Arg(10)->Arg(100)->Arg(1000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 1,000 answers' cursor writes queued at once through the ask service, as after a burst of answers;
// the time is from the first write queued until flush() returns (the last cursor stored). The floor
// is one atomic write of the file.
void BM_CursorBurst(benchmark::State& state)
{
    constexpr int writes = 1000;
    DataFolder data(static_cast<int>(state.range(0)));
    auto config = std::make_shared<ConfigStore>(data.config);
    auto cursors = std::make_shared<StateStore>(data.stateFile);
    config->load();
    cursors->load();
    asio::io_context ctx;
    AskService::Options options;
    options.config = config;
    options.state = cursors;
    auto service = AskService::create(ctx.get_executor(), options);
    // Looked up before the timing, so the samples hold the queueing and storing of cursors but no
    // config lookups.
    std::vector<Bot> bots;
    for (int i = 0; i < data.n; ++i)
        bots.push_back(*config->bot(botKey(i)));
    long next = 100;
    Samples cpuSamples;
    measure(
        state,
        [&] {
            const double c0 = threadCpuUs();
            runBlocking(ctx, [&]() -> asio::awaitable<void> {
                // Nothing in this loop suspends, so all 1,000 writes are handed over before
                // flush() is awaited. With 10 bots each one gets 100 successive values, of which
                // the last is the one that must remain; with 1,000 bots each gets one.
                for (int i = 0; i < writes; ++i) {
                    const int bot = i % data.n;
                    ++next;
                    service->persistCursor(bots[static_cast<std::size_t>(bot)], {std::to_string(next), std::to_string(next)});
                }
                co_await service->flush();
            }());
            cpuSamples.us.push_back(threadCpuUs() - c0);
        },
        [&] { FileUtil::writePrivateFile(data.stateFile, *FileUtil::readIfExists(data.stateFile)); });
    // Reads the file through a new store, so the check rests on what reached the disk and not on
    // the service's memory. The last write has index 999, hence bot 9 of 10 or bot 999 of 1,000,
    // and must hold the final value of next: 3100 after three bursts from 100. The floor's
    // rewrites keep the content and do not disturb this.
    const auto last = StateStore(data.stateFile).load().cursor(botKey((writes - 1) % data.n));
    if (!last || last->cursor != std::to_string(next))
        state.SkipWithError("the last cursor was not stored");
    // The samples are in microseconds and cover a whole burst, not one write: 12,500 us is
    // reported as 12.5.
    state.counters["core_cpu_ms"] = cpuSamples.rank(0.5) / 1000;
}
// With three samples the median is the middle one and the p99 is simply the largest (0.99 * 2 +
// 0.5 = 2.48, index 2).
BENCHMARK(BM_CursorBurst)->Arg(10)->Arg(100)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// This case and those after it use the library's own timing loop, so they report no floor or
// percentiles. The same path is written each time: the first iteration creates the file, the later
// ones replace it.
void BM_WritePrivateFile(benchmark::State& state)
{
    test::TempDir dir;
    const std::string content(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        FileUtil::writePrivateFile(dir / "config.json", content);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WritePrivateFile)->Arg(256)->Arg(16 << 10)->Unit(benchmark::kMicrosecond);

void BM_WriteJSON(benchmark::State& state)
{
    test::TempDir dir;
    // Built once outside the timing loop, so the figure covers turning 50 entries into text and
    // storing them, not assembling them.
    nlohmann::json value = nlohmann::json::object();
    for (int i = 0; i < 50; ++i)
        value["bot-" + std::to_string(i)] = {{"name", "Bot " + std::to_string(i)}, {"sessionId", "12345"}};
    for (auto _ : state)
        FileUtil::writeJSON(dir / "config.json", value);
}
BENCHMARK(BM_WriteJSON)->Unit(benchmark::kMicrosecond);

void BM_LockAcquireRelease(benchmark::State& state)
{
    test::TempDir dir;
    asio::io_context ctx;
    for (auto _ : state) {
        // Nobody else holds this lock, so the figure is the cost of an uncontended cycle and not
        // of waiting. The release belongs to the timed cycle and frees the lock for the next
        // iteration.
        auto lock = runBlocking(ctx, FileLock::acquire(dir / "config.json", 3000));
        lock.release();
    }
}
BENCHMARK(BM_LockAcquireRelease)->Unit(benchmark::kMicrosecond);

void BM_Fingerprint(benchmark::State& state)
{
    test::TempDir dir;
    // Written first so that the figure is for a file that exists.
    FileUtil::writePrivateFile(dir / "state.json", "{}");
    for (auto _ : state)
        benchmark::DoNotOptimize(FileUtil::fingerprint(dir / "state.json"));
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
