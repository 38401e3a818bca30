// Ask overhead, run by hand: build/bench/ask_bench [questions at pollMs 500] [questions at pollMs 50]
//
// One question at a time to one bot of the fake bot service (in this process, on a thread of its own)
// over loopback HTTP. The bot answers D after the question was posted, and D is spread evenly over one
// whole poll interval, so the wait from the answer to the poll that finds it is spread evenly over
// [0, pollMs): its median is pollMs/2 and its p99 about pollMs. A question's overhead is the time from
// its answer being due (the fake's stamp on the posted message plus D) to its own result, so the
// cursor write queued after the result is not in it.
// Polls on pace come at whole intervals after the send, so each question's own floor is the wait
// from D to the next whole interval; its excess is its overhead beyond that floor (the excess is what
// the goal's "+1 ms" is about: the sample's median wait differs from pollMs/2 by up to half a slot).
// Also measured in the same run: one bare history read over the same transport, and one read made
// when a timer fires, timed from its due time: the least a poll on pace costs.
// Goals: median overhead <= pollMs/2 + 1 ms, p99 <= pollMs + 5 ms.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "ask_rig.hpp"
#include "core/async/core_loop.hpp"
#include "core/bot/asio_transport.hpp"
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
    auto transport = std::make_shared<AsioTransport>(ctx);
    {
        bench::AskRig rig(ctx.get_executor(), { session }, pollMs, fake.baseURL(), transport);

        // Floors: bare history reads over the same transport, and reads made when a timer fires (from
        // the time it was due: what a poll on pace costs at least).
        std::vector<double> reads;
        std::vector<double> timedReads;
        auto client = std::make_shared<HTTPBdkClient>("bench-key", fake.baseURL(), transport, 10000);
        runBlocking(ctx, [&]() -> asio::awaitable<void> {
            asio::steady_timer timer(co_await asio::this_coro::executor);
            for (int i = 0; i < 60; ++i) {
                const auto start = std::chrono::steady_clock::now();
                (void)co_await client->getEntries(session, "0");
                if (i >= 10)
                    reads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
                timer.expires_at(due);
                co_await timer.async_wait(asio::use_awaitable);
                (void)co_await client->getEntries(session, "0");
                if (i >= 10)
                    timedReads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - due).count());
            }
        }());

        // One question first, not measured: the first answer of the process loads what ICU needs.
        fake.setAnswer(test::FakeBdk::Answer { .afterMs = firstAnswerMs });
        (void)runBlocking(ctx, rig.service->ask(bench::AskRig::question(0)));

        std::vector<double> overhead;
        std::vector<double> excess;
        std::vector<double> floors;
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
            const double took = resultMs - (lastPostMs(fake, session) + static_cast<double>(answer.afterMs));
            const auto p = static_cast<double>(pollMs);
            const double floor = std::ceil(static_cast<double>(answer.afterMs) / p) * p - static_cast<double>(answer.afterMs);
            overhead.push_back(took);
            excess.push_back(took - floor);
            floors.push_back(floor);
        }
        runBlocking(ctx, rig.service->flush());

        const auto o = bench::percentiles(overhead);
        const auto x = bench::percentiles(excess);
        const auto f = bench::percentiles(floors);
        const auto r = bench::percentiles(reads);
        const auto t = bench::percentiles(timedReads);
        const double half = static_cast<double>(pollMs) / 2;
        const double whole = static_cast<double>(pollMs);
        std::printf("pollMs %lld: %d questions, %d answered\n", static_cast<long long>(pollMs), questions, answered);
        std::printf("  overhead after the answer: median %.2f ms (pollMs/2 %+.2f ms; the sample's floors: median "
                    "%.2f ms), p99 %.2f ms (pollMs %+.2f ms; goal +5: %s), max %.2f ms\n",
                    o.median, o.median - half, f.median, o.p99, o.p99 - whole, o.p99 <= whole + 5 ? "met" : "missed",
                    o.max);
        std::printf("  beyond each question's own floor (the wait to the next whole interval): median %.2f ms "
                    "(goal +1: %s), p99 %.2f ms, max %.2f ms\n",
                    x.median, x.median <= 1 ? "met" : "missed", x.p99, x.max);
        std::printf("  floors: one bare history read median %.3f ms, p99 %.3f ms; a read when a timer fires, "
                    "from its due time: median %.3f ms, p99 %.3f ms\n",
                    r.median, r.p99, t.median, t.p99);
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
