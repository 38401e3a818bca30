// Ask overhead, run by hand: build/bench/ask_bench [questions at pollMs 500] [questions at pollMs 50] [--timeline]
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
//
// With --timeline the pollMs 50 run also stamps every exchange (through a transport that wraps the
// real one) and the question's closing log, and reports where the excess goes, step by step: the
// send's answer coming back after the fake stamped the message (polls are paced from the former),
// the answering poll's start after its due time (the timer's lateness and the worker's steps up to
// the request), the two reads, the time from the second read to the closing log (the reply
// decision and cleaning), and from the log to the result in the caller's hands.

#include <chrono>
#include <cmath>
#include <cstring>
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

using Steady = std::chrono::steady_clock;

double msBetween(Steady::time_point from, Steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One exchange as the caller saw it.
struct Exchange {
    std::string method;
    Steady::time_point start;
    Steady::time_point end;
};

// The real transport, with every exchange stamped.
class StampedTransport : public HTTPTransport {
public:
    StampedTransport(std::shared_ptr<HTTPTransport> inner, std::vector<Exchange>& log)
        : inner_(std::move(inner))
        , log_(log)
    {
    }

    asio::awaitable<HTTPResponse> send(HTTPRequest request) override
    {
        Exchange e { request.method, Steady::now(), {} };
        HTTPResponse response = co_await inner_->send(std::move(request));
        e.end = Steady::now();
        log_.push_back(std::move(e));
        co_return response;
    }

private:
    std::shared_ptr<HTTPTransport> inner_;
    std::vector<Exchange>& log_;
};

// Where one question's excess went, in ms.
struct Steps {
    double sendBack = 0;  // the fake's stamp on the message to the send's answer in the worker's hands
    double pollLate = 0;  // the answering poll's due time to its first request
    double read1 = 0;     // the page with the answer
    double between = 0;   // first read's end to the second's start
    double read2 = 0;     // the empty page that ends the read
    double toLog = 0;     // second read's end to the closing log
    double toResult = 0;  // closing log to the result in the caller's hands
};

void printSteps(const std::vector<Steps>& all)
{
    const auto column = [&](double Steps::*field) {
        std::vector<double> v;
        for (const Steps& s : all)
            v.push_back(s.*field);
        return bench::percentiles(std::move(v));
    };
    const struct {
        const char* name;
        double Steps::*field;
    } rows[] = {
        { "fake's stamp to the send's answer", &Steps::sendBack },
        { "poll's due time to its first request", &Steps::pollLate },
        { "first read (the answer's page)", &Steps::read1 },
        { "between the reads", &Steps::between },
        { "second read (the empty page)", &Steps::read2 },
        { "second read to the closing log", &Steps::toLog },
        { "closing log to the result", &Steps::toResult },
    };
    double sum = 0;
    std::printf("  timeline of the answering poll, %zu questions (median, p99 in ms):\n", all.size());
    for (const auto& row : rows) {
        const auto p = column(row.field);
        sum += p.median;
        std::printf("    %-40s %7.3f %7.3f\n", row.name, p.median, p.p99);
    }
    std::printf("    %-40s %7.3f\n", "sum of the medians", sum);
}

// The posting time of the newest message of the session, in ms since 1970.
double lastPostMs(const test::FakeBdk& fake, const std::string& sessionId)
{
    double at = 0;
    for (const auto& e : fake.entries(sessionId))
        if (e.value("role", "") == "user")
            at = e.value("createdAtMs", 0.0);
    return at;
}

// The steps of one question's answering poll from its stamps. `postedMs` is the fake's stamp on the
// message (ms since 1970), `resultMs` when its result came (the same clock).
Steps stepsOf(const std::vector<Exchange>& exchanges, Steady::time_point loggedAt, Steady::time_point resultAt,
              double postedMs, std::int64_t pollMs, double resultMs)
{
    Steps s;
    const Exchange* sent = nullptr;
    std::vector<const Exchange*> reads;
    for (const Exchange& e : exchanges) {
        if (e.method == "POST")
            sent = &e;
        else if (sent)
            reads.push_back(&e);
    }
    if (!sent || reads.size() < 2)
        return s;
    const Exchange& first = *reads[reads.size() - 2];
    const Exchange& second = *reads.back();
    // The fake's stamp on the steady clock, through the result that both clocks stamped.
    const Steady::time_point posted = resultAt - std::chrono::duration_cast<Steady::duration>(
                                                     std::chrono::duration<double, std::milli>(resultMs - postedMs));
    const double p = static_cast<double>(pollMs);
    const double k = std::round(msBetween(sent->end, first.start) / p);
    const Steady::time_point pollDue = sent->end + std::chrono::duration_cast<Steady::duration>(
                                                       std::chrono::duration<double, std::milli>(k * p));
    // The floor the question is measured against counts from the fake's stamp; polls count from
    // the send's answer.
    s.sendBack = msBetween(posted, sent->end);
    s.pollLate = msBetween(pollDue, first.start);
    s.read1 = msBetween(first.start, first.end);
    s.between = msBetween(first.end, second.start);
    s.read2 = msBetween(second.start, second.end);
    s.toLog = msBetween(second.end, loggedAt);
    s.toResult = msBetween(loggedAt, resultAt);
    return s;
}

void measure(std::int64_t pollMs, int questions, bool timeline)
{
    asio::io_context ctx;
    test::FakeBdk fake;
    const std::string session = fake.createSession("bench");
    auto transport = std::make_shared<AsioTransport>(ctx);
    std::vector<Exchange> exchanges;
    Steady::time_point loggedAt;
    std::shared_ptr<HTTPTransport> askTransport = transport;
    LogFn log = [](LogEvent) {};
    if (timeline) {
        askTransport = std::make_shared<StampedTransport>(transport, exchanges);
        log = [&loggedAt](LogEvent e) {
            if (e.contains("event") && e.at("event") == LogField("ask"))
                loggedAt = Steady::now();
        };
    }
    {
        bench::AskRig rig(ctx.get_executor(), { session }, pollMs, fake.baseURL(), askTransport, log);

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
        std::vector<Steps> steps;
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
            Steady::time_point resultAt;
            AskResult result;
            exchanges.clear();
            runBlocking(ctx, [&]() -> asio::awaitable<void> {
                result = co_await rig.service->ask(bench::AskRig::question(0));
                resultAt = Steady::now();
                resultMs = FileUtil::nowMs();
            }());
            if (result.outcome != "answered")
                continue;
            ++answered;
            const double postedMs = lastPostMs(fake, session);
            const double took = resultMs - (postedMs + static_cast<double>(answer.afterMs));
            const auto p = static_cast<double>(pollMs);
            const double floor = std::ceil(static_cast<double>(answer.afterMs) / p) * p - static_cast<double>(answer.afterMs);
            overhead.push_back(took);
            excess.push_back(took - floor);
            floors.push_back(floor);
            if (timeline)
                steps.push_back(stepsOf(exchanges, loggedAt, resultAt, postedMs, pollMs, resultMs));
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
        if (timeline)
            printSteps(steps);
    }
    ctx.restart();
    ctx.run();
}

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    std::vector<int> counts;
    bool timeline = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timeline") == 0)
            timeline = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    const int at500 = counts.size() > 0 ? counts[0] : 40;
    const int at50 = counts.size() > 1 ? counts[1] : 100;
    if (at500 > 0)
        velmora::measure(500, at500, false);
    if (at50 > 0)
        velmora::measure(50, at50, timeline);
    return 0;
}
