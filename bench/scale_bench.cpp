// Questions in flight at once, run by hand: build/bench/scale_bench [counts...] [--fake path]
// (default counts 100 1000; the fake defaults to tools/velmora-fake-bdk next to this build's bench/).
//
// The ask service runs on a core thread of its own against velmora-fake-bdk in another process, at
// pollMs 500, the bot answering 1 s after each question. All questions to their own bots start at
// once. Reported per run:
//   - heap per question in flight: bytes in use (mallinfo2) minus those before the run, over the
//     questions, sampled every 2 ms while the questions wait for their answers (from a quarter of the
//     answer's delay until the first answer: between and during polls, minimum, median, maximum) and
//     the maximum over the whole run;
//   - core-thread CPU per question (the thread's CPU clock, from the start to the last result);
//   - lateness of each result after its answer was due (the fake's stamp on the posted message plus
//     1 s), median and p99. Every answer comes due just before the second poll after its send (1 s is
//     two intervals), so with polls on pace the floor is about one history read; what is above it is
//     the polls' drift and the loop's queueing. The goal is stated against pollMs/2 for answers
//     spread over the interval, which this figure bounds from below;
//   - the time from the last result until the last cursor is stored (the service's flush).
// Goals: heap <= 10 KiB per question at every moment; core CPU <= 0.3 ms per question; median
// lateness <= pollMs/2 + 5 ms at 1,000 in flight; the last cursor stored <= 1 s after the last answer.
// Instructions per question on the core thread: run under valgrind --tool=callgrind
// --separate-threads=yes with one count; the dump labelled "questions" holds, per thread, what ran from
// the start of the questions to the last result.

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

#include "ask_rig.hpp"
#include "child_process.hpp"
#include "core/bot/asio_transport.hpp"

namespace velmora {
namespace {

constexpr std::int64_t pollMs = 500;
constexpr std::int64_t answerAfterMs = 1000;

double heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

double cpuMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Runs `work` on the core loop and waits for its result.
template <class T>
T onCore(asio::io_context& ctx, asio::awaitable<T> work)
{
    return asio::co_spawn(ctx, std::move(work), asio::use_future).get();
}

// Calls `fn` on the core loop and waits for its result.
template <class Fn>
auto onCoreCall(asio::io_context& ctx, Fn fn) -> decltype(fn())
{
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    asio::post(ctx, [&task] { task(); });
    return result.get();
}

void measure(std::size_t count, const std::string& baseURL)
{
    asio::io_context ctx;
    auto guard = asio::make_work_guard(ctx);
    std::thread core([&] { ctx.run(); });
    clockid_t coreClock {};
    pthread_getcpuclockid(core.native_handle(), &coreClock);

    auto transport = onCoreCall(ctx, [&] { return std::make_shared<AsioTransport>(ctx); });
    auto client = std::make_shared<HTTPBdkClient>("bench-key", baseURL, transport, 10000);
    // One bot more than measured: the first question of the process loads what ICU needs.
    const std::string tag = std::to_string(count) + "-" + std::to_string(FileUtil::nowMs());
    std::vector<std::string> sessions = onCore(ctx, [&]() -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i <= count; ++i)
            ids.push_back((co_await client->getOrCreateSession("scale-" + tag + "-" + std::to_string(i))).id);
        co_return ids;
    }());
    auto rig = onCoreCall(ctx, [&] { return std::make_unique<bench::AskRig>(ctx.get_executor(), sessions, pollMs, baseURL, transport); });
    (void)onCore(ctx, rig->service->ask(bench::AskRig::question(count)));
    (void)onCore(ctx, [&]() -> asio::awaitable<int> {
        co_await rig->service->flush();
        co_return 0;
    }());

    std::vector<double> resultAt(count, 0); // ms since 1970
    std::vector<int> answered(count, 0);
    std::atomic<std::size_t> done { 0 };
    std::atomic<double> lastResultSteady { 0 };
    const auto t0 = std::chrono::steady_clock::now();
    const auto sinceT0 = [t0] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); };

    malloc_trim(0);
    const double heapBase = heapInUse();
    const double cpuStart = cpuMs(coreClock);
    asio::post(ctx, [&] {
        CALLGRIND_ZERO_STATS; // from the core thread: a dump holds the calling thread's counts
        for (std::size_t i = 0; i < count; ++i)
            asio::co_spawn(ctx, [&, i]() -> asio::awaitable<void> {
                const AskResult r = co_await rig->service->ask(bench::AskRig::question(i));
                resultAt[i] = FileUtil::nowMs();
                answered[i] = r.outcome == "answered";
                lastResultSteady = sinceT0();
                ++done;
            }, asio::detached);
    });

    // Waiting: after the sends (a quarter of the answer's delay) and before the first answer.
    std::vector<double> waiting;
    double peak = 0;
    while (done < count) {
        const double perQuestion = (heapInUse() - heapBase) / static_cast<double>(count);
        peak = std::max(peak, perQuestion);
        if (done == 0 && sinceT0() >= static_cast<double>(answerAfterMs) / 4)
            waiting.push_back(perQuestion);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double cpuEnd = cpuMs(coreClock);
    onCoreCall(ctx, [] { CALLGRIND_DUMP_STATS_AT("questions"); });
    const double lastResult = lastResultSteady;

    (void)onCore(ctx, [&]() -> asio::awaitable<int> {
        co_await rig->service->flush();
        co_return 0;
    }());
    const double flushed = sinceT0();
    const double cpuFlushed = cpuMs(coreClock);

    // When each question was posted, from the fake's history.
    std::vector<double> late;
    onCore(ctx, [&]() -> asio::awaitable<int> {
        for (std::size_t i = 0; i < count; ++i) {
            if (!answered[i])
                continue;
            const HistoryPage page = co_await client->getEntries(sessions[i], "0");
            for (const Entry& e : page.entries)
                if (e.role == "user" && e.createdAtMs) {
                    late.push_back(resultAt[i] - (*e.createdAtMs + static_cast<double>(answerAfterMs)));
                    break;
                }
        }
        co_return 0;
    }());
    const std::size_t stored = onCoreCall(ctx, [&] {
        std::size_t moved = 0;
        rig->state->load();
        for (std::size_t i = 0; i < count; ++i) {
            const auto c = rig->state->cursor(bench::botKey(i));
            moved += c && c->cursor != "0";
        }
        rig.reset();
        client.reset();
        transport.reset();
        return moved;
    });
    guard.reset();
    core.join();

    std::size_t ok = 0;
    for (int a : answered)
        ok += static_cast<std::size_t>(a);
    const auto w = bench::percentiles(waiting);
    const double waitingMin = waiting.empty() ? 0 : *std::min_element(waiting.begin(), waiting.end());
    const auto l = bench::percentiles(late);
    const double cpuPer = (cpuEnd - cpuStart) / static_cast<double>(count);
    const double half = static_cast<double>(pollMs) / 2;
    std::printf("%zu in flight: %zu answered, %zu cursors stored\n", count, ok, stored);
    std::printf("  heap per question while waiting: min %.1f KiB, median %.1f KiB, max %.1f KiB; whole run max %.1f KiB "
                "(goal <= 10 KiB at every moment: %s)\n",
                waitingMin / 1024, w.median / 1024, w.max / 1024, peak / 1024, peak <= 10 * 1024 ? "met" : "missed");
    std::printf("  core-thread CPU per question: %.3f ms to the last result, %.3f ms with the cursor writes "
                "(goal <= 0.3 ms: %s)\n",
                cpuPer, (cpuFlushed - cpuStart) / static_cast<double>(count), cpuPer <= 0.3 ? "met" : "missed");
    std::printf("  lateness after the answer: median %.1f ms (pollMs/2 %+.1f ms; goal +5: %s), p99 %.1f ms, max %.1f ms\n",
                l.median, l.median - half, l.median <= half + 5 ? "met" : "missed", l.p99, l.max);
    std::printf("  last result %.0f ms after the start; last cursor stored %.0f ms after it (goal <= 1000 ms: %s)\n",
                lastResult, flushed - lastResult, flushed - lastResult <= 1000 ? "met" : "missed");
}

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string fake = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "tools" / "velmora-fake-bdk").string();
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fake" && i + 1 < argc)
            fake = argv[++i];
        else
            counts.push_back(static_cast<std::size_t>(std::stoul(arg)));
    }
    if (counts.empty())
        counts = { 100, 1000 };

    // A socket or two per question on both sides.
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    velmora::bench::Child service({ fake, "--port", "0", "--answer-after-ms", std::to_string(velmora::answerAfterMs) });
    const std::string line = service.line(); // "listening on 127.0.0.1:<port>"
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "scale_bench: %s did not start\n", fake.c_str());
        return 1;
    }
    const std::string baseURL = "http://127.0.0.1:" + line.substr(colon + 1) + "/v0/grokbot/sessions";
    for (std::size_t count : counts)
        velmora::measure(count, baseURL);
    return 0;
}
