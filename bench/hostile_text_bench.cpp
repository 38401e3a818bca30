// Text paths fed hostile answers and utterances, run by hand: build/bench/hostile_text_bench [max-bytes]
// An optional second argument keeps the inputs whose name contains it.
// Each input is built at 1 KB, 10 KB, 100 KB and 1 MB; every line gives the median and p99 of the
// runs, the floor (one UTF-8 to UTF-16 round trip of the same text, measured in the same run), the
// median over the floor, and the growth of the median from the previous size (10 means linear).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/ask/speech.hpp"
#include "core/bot/history.hpp"
#include "core/bot/reply_decision.hpp"
#include "core/conversation/chooser.hpp"
#include "core/text/text.hpp"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(const std::string& unit, std::size_t bytes)
{
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes)
        s += unit;
    return s;
}

struct Hostile {
    const char* name;
    std::function<std::string(std::size_t)> make;
    std::function<void(const std::string&)> run;
};

Entry entry(std::string seq, std::string role, std::string kind, std::string text)
{
    return Entry { std::move(seq), std::nullopt, std::move(kind), std::move(role), std::move(text), std::nullopt };
}

const std::vector<Hostile>& inputs()
{
    static const std::vector<Hostile> list = {
        { "reply decision: reply of repeated \"[vl:\"",
          [](std::size_t n) { return repeated("[vl:", n); },
          [](const std::string& text) {
              const std::vector<Entry> entries = { entry("12", "user", "message", "[q vl:0123456789ab] hi"),
                                                   entry("13", "bot", "send-message", text) };
              (void)decideReply(entries, "10", "0123456789ab", false);
          } },
        { "forVoice: nested empty brackets",
          [](std::size_t n) {
              const std::string half = repeated("(", n / 2);
              return "abcd д " + half + std::string(half.size(), ')');
          },
          [](const std::string& text) { (void)Speech::forVoice(text, ReplyLang::en); } },
        { "forVoice: white-space run left by foreign words",
          [](std::size_t n) {
              // Four Latin letters to each Cyrillic one: a share of 0.2, still spoken.
              const std::size_t k = n / 7;
              return repeated("abcd", 4 * k) + repeated(" д", 3 * k) + "x";
          },
          [](const std::string& text) { (void)Speech::forVoice(text, ReplyLang::en); } },
        { "tidy: white-space run, no punctuation",
          [](std::size_t n) { return "a" + std::string(n, ' ') + "b"; },
          [](const std::string& text) { (void)Speech::tidy(text); } },
        { "tidy: stray punctuation and spaces",
          [](std::size_t n) { return repeated(", ;  :、 (「 」 x", n); },
          [](const std::string& text) { (void)Speech::tidy(text); } },
        { "answer path at a limit of 10^9: speakable + forVoice",
          [](std::size_t n) {
              // Nested empty brackets survive the formatting rules and reach the foreign-run tidy.
              const std::string half = repeated("(", n / 2);
              return "abcd д " + half + std::string(half.size(), ')');
          },
          [](const std::string& text) {
              const std::string spoken = Speech::speakable(text, Speech::spokenLimit(1'000'000'000));
              (void)Speech::forVoice(spoken, ReplyLang::en);
          } },
        { "held entries: a history read twice, 16 bytes an entry",
          [](std::size_t n) { return std::string(n, 'e'); },
          [](const std::string& text) {
              // Pages of 50 as polls read them, each page read again by the next poll.
              std::vector<Entry> history;
              for (std::size_t i = 0; i < text.size() / 16; ++i)
                  history.push_back(entry(std::to_string(i), "bot", "send-message", text.substr(0, 8)));
              HeldEntries held;
              for (std::size_t from = 0; from < history.size(); from += 50) {
                  const auto first = history.begin() + static_cast<std::ptrdiff_t>(from);
                  const auto last = history.begin() + static_cast<std::ptrdiff_t>(std::min(history.size(), from + 50));
                  held.appendNew(std::vector<Entry>(first, last));
                  held.appendNew(std::vector<Entry>(first, last));
              }
          } },
        { "chooser: Han text, zh-CN",
          [](std::size_t n) { return repeated("机器人你好", n); },
          [](const std::string& text) {
              static const std::vector<EntryChoice> choices = { { "a", "s1", "小助手", {} },
                                                                { "b", "s2", "Nova", { "诺瓦" } } };
              (void)Chooser::match(text, choices, ReplyLang::zhCN);
          } },
    };
    return list;
}

struct Timing {
    double median;
    double p99;
};

// Runs `work` until about `budget` has passed (at least 5 and at most 200 times).
Timing measure(const std::function<void()>& work, double budgetMs)
{
    std::vector<double> runs;
    const auto start = Clock::now();
    while (runs.size() < 200) {
        const auto t0 = Clock::now();
        work();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (runs.size() >= 5 && std::chrono::duration<double, std::milli>(Clock::now() - start).count() > budgetMs)
            break;
    }
    std::sort(runs.begin(), runs.end());
    const std::size_t p99 = std::min(runs.size() - 1, (runs.size() * 99 + 99) / 100 - 1);
    return { runs[runs.size() / 2], runs[p99] };
}

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    using namespace velmora;
    const std::size_t maxBytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::string only = argc > 2 ? argv[2] : "";
    Chooser::prepare();
    std::printf("%-52s %9s %10s %10s %10s %8s %7s\n", "input", "bytes", "median ms", "p99 ms", "floor ms", "/floor",
                "growth");
    for (const Hostile& h : inputs()) {
        if (std::string(h.name).find(only) == std::string::npos)
            continue;
        double previous = 0;
        for (std::size_t bytes = 1000; bytes <= maxBytes; bytes *= 10) {
            const std::string text = h.make(bytes);
            const Timing floor = measure([&] { (void)Text::toUtf8(Text::toUnicode(text)); }, 200);
            const Timing t = measure([&] { h.run(text); }, 1000);
            std::printf("%-52s %9zu %10.3f %10.3f %10.3f %8.1f", h.name, text.size(), t.median, t.p99, floor.median,
                        t.median / floor.median);
            if (previous > 0)
                std::printf(" %7.1f", t.median / previous);
            std::printf("\n");
            std::fflush(stdout);
            previous = t.median;
        }
    }
    return 0;
}
