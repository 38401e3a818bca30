// The velmora-gateway program measured from outside, as a user runs it (run by hand):
//   - start: from spawning the program to its "listening on" line, against the same binary's --help
//     (process start and loading alone) as the floor;
//   - resident memory one second after it listens, idle;
//   - the first answered question after a start against the second: time and resident memory added;
//   - what a question adds beyond the bot's own answer delay, asked over HTTP against the fake bot
//     service at pollMs 50 with answer delays spread evenly over one poll interval; the floor is the
//     wait for the next poll that those delays imply.
// Usage: gateway_program_bench [path/to/velmora-gateway] [starts] [questions]
// /v1/health throughput is measured by bench/http_health.sh --program.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <poll.h>

#include "child_process.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "gateway/gateway_fixture.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velmora;
using bench::Child;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.99)};
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string program = argc > 1 && *argv[1] ? argv[1] : (self.parent_path().parent_path() / "tools" / "velmora-gateway").string();
    const int starts = argc > 2 ? std::stoi(argv[2]) : 30;
    const int questions = argc > 3 ? std::stoi(argv[3]) : 200;
    constexpr std::int64_t pollMs = 50;

    test::TempDir dir;
    test::FakeBdk fake;
    const Home home(dir / "data");
    const auto seeded = test::seedFolder(home, dir.path(), fake.createSession("Anna"), "bench-key-0123456789", pollMs);
    {
        auto config = *FileUtil::readJSON<ConfigData>(home.config());
        config.settings.rateLimitPerMin = 1'000'000;
        FileUtil::writeJSON(home.config(), config);
    }
    ::setenv("HOME", dir.path().c_str(), 1);
    const std::vector<std::string> args{program, "--data", home.root().string(), "--port", "0", "--bind", "127.0.0.1",
                                        "--bdk-base-url", fake.baseURL()};

    // Start to listening, and memory once idle.
    std::vector<double> startMs, floorMs, rss;
    for (int i = 0; i < starts; ++i) {
        auto t0 = Clock::now();
        {
            Child help({program, "--help"});
            help.line();
            floorMs.push_back(msBetween(t0, Clock::now()));
        }
        t0 = Clock::now();
        Child gateway(args);
        const std::string line = gateway.line();
        startMs.push_back(msBetween(t0, Clock::now()));
        if (line.rfind("listening on", 0) != 0)
            throw std::runtime_error("the gateway did not start: " + line);
        if (i < 5) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            rss.push_back(static_cast<double>(gateway.rssKiB()) / 1024.0);
        }
        gateway.stop();
    }
    const auto s = stats(startMs);
    const auto f = stats(floorMs);
    const auto m = stats(rss);
    std::printf("start to listening   median %6.1f ms  p99 %6.1f ms  (floor, --help: median %.1f ms)  goal <= 50 ms: %s\n",
                s.median, s.p99, f.median, s.median <= 50 ? "met" : "NOT met");
    std::printf("resident when idle   median %6.1f MB  max %6.1f MB  goal <= 15 MB: %s\n", m.median,
                *std::max_element(rss.begin(), rss.end()), m.median <= 15 ? "met" : "NOT met");

    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, ("X-Velmora-Token: " + seeded.token).c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, R"({"bot":"a","text":"What time is it?","v":"1"})");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const auto askURL = [](const std::string& listening) {
        return "http://" + listening.substr(std::string("listening on ").size()) + "/v1/ask";
    };

    // The first answered question after a start against the second, both answered 200 ms after the
    // send (the same poll), and what each adds to the resident memory.
    {
        std::vector<double> firstExtra, firstGrowth, secondGrowth;
        for (int i = 0; i < 5; ++i) {
            Child gateway(args);
            const std::string url = askURL(gateway.line());
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the start's background work
            double took[2] = {0, 0};
            double rssMB[3] = {static_cast<double>(gateway.rssKiB()) / 1024.0, 0, 0};
            for (int q = 0; q < 2; ++q) {
                fake.queueAnswer(test::FakeBdk::Answer{.afterMs = 200});
                reply.clear();
                const auto t0 = Clock::now();
                if (curl_easy_perform(curl) != CURLE_OK || reply.find("What time is it") == std::string::npos)
                    throw std::runtime_error("a question after a start failed: " + reply);
                took[q] = msBetween(t0, Clock::now());
                rssMB[q + 1] = static_cast<double>(gateway.rssKiB()) / 1024.0;
            }
            firstExtra.push_back(took[0] - took[1]);
            firstGrowth.push_back(rssMB[1] - rssMB[0]);
            secondGrowth.push_back(rssMB[2] - rssMB[1]);
            gateway.stop();
        }
        const auto x = stats(firstExtra);
        std::printf("first question after a start, beyond the second: median %+.2f ms (max %+.2f); resident memory "
                    "added by the first %.2f MB, by the second %.2f MB (medians)\n",
                    x.median, *std::max_element(firstExtra.begin(), firstExtra.end()), stats(firstGrowth).median,
                    stats(secondGrowth).median);
    }

    // What a question adds beyond the bot's answer delay.
    Child gateway(args);
    const std::string url = askURL(gateway.line());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    std::vector<double> extra, floor, overhead, latency;
    for (int i = -5; i < questions; ++i) { // five to warm up
        // Delays spread evenly over one poll interval, in an order that does not follow the polls.
        const std::int64_t delay = 200 + (static_cast<std::int64_t>(i + 5) * 37) % pollMs;
        test::FakeBdk::Answer answer;
        answer.afterMs = delay;
        fake.queueAnswer(answer);
        reply.clear();
        const auto t0 = Clock::now();
        const CURLcode rc = curl_easy_perform(curl);
        const double ms = msBetween(t0, Clock::now());
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (rc != CURLE_OK || status != 200 || reply.find("What time is it") == std::string::npos)
            throw std::runtime_error("question " + std::to_string(i) + " failed (" + std::to_string(rc) + ", " + std::to_string(status) + "): " + reply);
        if (i < 0)
            continue;
        const double wait = static_cast<double>((pollMs - delay % pollMs) % pollMs);
        if (std::getenv("BENCH_RAW"))
            std::printf("delay %lld ms  answered after %.2f ms\n", static_cast<long long>(delay), ms);
        latency.push_back(ms);
        extra.push_back(ms - static_cast<double>(delay));
        floor.push_back(wait);
        overhead.push_back(ms - static_cast<double>(delay) - wait);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    gateway.stop();

    // The ask service's own time of each question, from the gateway's log ("ask" events, whole ms):
    // what is left is the HTTP exchange, routing, admission and the activity record.
    std::vector<double> engine;
    {
        std::ifstream log(home.logs() / "velmora.jsonl");
        for (std::string row; std::getline(log, row);) {
            const auto event = nlohmann::json::parse(row, nullptr, false);
            if (event.is_object() && event.value("event", "") == "ask")
                engine.push_back(event.value("total_ms", 0.0));
        }
    }
    std::vector<double> outside;
    if (engine.size() == latency.size() + 5)
        for (std::size_t i = 0; i < latency.size(); ++i)
            outside.push_back(latency[i] - engine[i + 5]);

    const auto e = stats(extra);
    const auto w = stats(floor);
    const auto o = stats(overhead);
    std::printf("question beyond the answer delay (pollMs %lld, %d questions)\n", static_cast<long long>(pollMs),
                questions);
    std::printf("  measured             median %6.2f ms  p99 %6.2f ms\n", e.median, e.p99);
    std::printf("  floor (next poll)    median %6.2f ms  p99 %6.2f ms\n", w.median, w.p99);
    std::printf("  above the floor      median %6.2f ms  p99 %6.2f ms\n", o.median, o.p99);
    if (!outside.empty()) {
        const auto x = stats(outside);
        std::printf("  outside the ask engine (HTTP, routing, admission, record; whole-ms log times)\n"
                    "                       median %6.2f ms  p99 %6.2f ms\n", x.median, x.p99);
    }
    std::printf("  goal median <= pollMs/2 + 1 = %.1f ms: %s; p99 <= pollMs + 5 = %.1f ms: %s\n", pollMs / 2.0 + 1,
                e.median <= pollMs / 2.0 + 1 ? "met" : "NOT met", pollMs + 5.0, e.p99 <= pollMs + 5.0 ? "met" : "NOT met");
    return 0;
}
