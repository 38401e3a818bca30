// Ask overhead, run by hand: build/bench/ask_bench [questions at pollMs 500] [questions at pollMs 50]
//
// One question at a time to one bot of the fake bot service (in this process, on a thread of its own)
// over loopback HTTP. The bot answers D after the question was posted, and D is spread evenly over one
// whole poll interval, so the wait from the answer to the poll that finds it is spread evenly over
// [0, pollMs): its median is pollMs/2 and its p99 about pollMs. A question's overhead is the time from
// its answer being due (the fake's stamp on the posted message plus D) to its own result, so the
// cursor write queued after the result is not in it. The floor measured in the same run is one bare
// history read over the same transport: the poll that finds the answer costs at least that.
// Goals: median overhead <= pollMs/2 + 1 ms, p99 <= pollMs + 5 ms.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <asio/io_context.hpp>

#include "ask_rig.hpp"
#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "support/fake_bdk.hpp"

namespace velmora {
namespace {

constexpr std::int64_t firstAnswerMs = 300;

// The posting time of the newest message of the session, in ms since 1970.
double lastPostMs(const test::FakeBdk& fake, const std::string& sessionId)
{
    double at = 0;
    for (const auto& e : fake.entries(sessionId))
        if (e.value("role", "") == "user")
            at = e.value("createdAtMs", 0.0);
    return at;
}

void measure(std::int64_t pollMs, int questions)
{
    asio::io_context ctx;
    test::FakeBdk fake;
    const std::string session = fake.createSession("bench");
    auto transport = std::make_shared<CurlTransport>(ctx);
    {
        bench::AskRig rig(ctx.get_executor(), { session }, pollMs, fake.baseURL(), transport);

        // The floor: bare history reads over the same transport.
        std::vector<double> reads;
        auto client = std::make_shared<HTTPBdkClient>("bench-key", fake.baseURL(), transport, 10000);
        runBlocking(ctx, [&]() -> asio::awaitable<void> {
            for (int i = 0; i < 60; ++i) {
                const auto start = std::chrono::steady_clock::now();
                (void)co_await client->getEntries(session, "0");
                if (i >= 10)
                    reads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }());

        // One question first, not measured: the first answer of the process loads what ICU needs.
        fake.setAnswer(test::FakeBdk::Answer { .afterMs = firstAnswerMs });
        (void)runBlocking(ctx, rig.service->ask(bench::AskRig::question(0)));

        std::vector<double> overhead;
        int answered = 0;
        for (int i = 0; i < questions; ++i) {
            // Spread evenly over one interval, in an order that does not follow the time.
            const int slot = static_cast<int>((static_cast<long>(i) * 7) % questions);
            const double delayMs = static_cast<double>(firstAnswerMs)
                                 + (slot + 0.5) * static_cast<double>(pollMs) / static_cast<double>(questions);
            test::FakeBdk::Answer answer;
            answer.afterMs = static_cast<std::int64_t>(delayMs);
            fake.setAnswer(answer);
            double resultMs = 0;
            AskResult result;
            runBlocking(ctx, [&]() -> asio::awaitable<void> {
                result = co_await rig.service->ask(bench::AskRig::question(0));
                resultMs = FileUtil::nowMs();
            }());
            if (result.outcome != "answered")
                continue;
            ++answered;
            overhead.push_back(resultMs - (lastPostMs(fake, session) + static_cast<double>(answer.afterMs)));
        }
        runBlocking(ctx, rig.service->flush());

        const auto o = bench::percentiles(overhead);
        const auto r = bench::percentiles(reads);
        const double half = static_cast<double>(pollMs) / 2;
        const double whole = static_cast<double>(pollMs);
        std::printf("pollMs %lld: %d questions, %d answered\n", static_cast<long long>(pollMs), questions, answered);
        std::printf("  overhead after the answer: median %.2f ms (pollMs/2 %+.2f ms; goal +1: %s), "
                    "p99 %.2f ms (pollMs %+.2f ms; goal +5: %s), max %.2f ms\n",
                    o.median, o.median - half, o.median <= half + 1 ? "met" : "missed", o.p99, o.p99 - whole,
                    o.p99 <= whole + 5 ? "met" : "missed", o.max);
        std::printf("  floor, one bare history read: median %.3f ms, p99 %.3f ms; median overhead beyond "
                    "pollMs/2 = %.1f reads\n",
                    r.median, r.p99, r.median > 0 ? (o.median - half) / r.median : 0.0);
    }
    ctx.restart();
    ctx.run();
}

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    const int at500 = argc > 1 ? std::atoi(argv[1]) : 40;
    const int at50 = argc > 2 ? std::atoi(argv[2]) : 100;
    if (at500 > 0)
        velmora::measure(500, at500);
    if (at50 > 0)
        velmora::measure(50, at50);
    return 0;
}
