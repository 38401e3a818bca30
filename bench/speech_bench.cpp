// Speech cleaning of markdown answers: time per call and growth with the answer's length.
#include <string>

#include <benchmark/benchmark.h>

#include "core/ask/speech.hpp"

namespace {

// One paragraph of a typical chat answer: heading, emphasis, a list, a link, an address, inline and
// fenced code, emoji and a table row.
const std::string block =
    "## Getting started 🚀\n"
    "Here is **how** to set up the _project_ quickly:\n"
    "- Install the `tools` first 👍🏽\n"
    "- Read [the guide](https://example.com/guide) and https://example.com/faq\n"
    "1. Build it\n"
    "```\nmake all\n```\n"
    "| step | time |\n"
    "> Note: it takes ~2 minutes. Done! ✅\n\n";

std::string answer(std::size_t chars)
{
    std::string s;
    while (s.size() < chars)
        s += block;
    s.resize(chars);
    return s;
}

void sanitize(benchmark::State& state)
{
    const std::string text = answer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::Speech::sanitize(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(sanitize)->RangeMultiplier(8)->Range(2000, 1 << 20)->Arg(1000000)->Complexity()->Unit(benchmark::kMicrosecond);

// Inputs on which a backtracking engine goes quadratic: unclosed brackets, blank lines, unclosed links.
void sanitizeAdversarial(benchmark::State& state)
{
    static const char* const units[] = {"[", "\n", "[a](", "!["};
    const std::string unit = units[state.range(1)];
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += unit;
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::Speech::sanitize(text));
    state.SetLabel(state.range(1) == 1 ? "blank lines" : unit);
}
BENCHMARK(sanitizeAdversarial)
    ->ArgsProduct({{1 << 16, 1 << 20}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

void speakable(benchmark::State& state)
{
    const std::string text = answer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::Speech::speakable(text, 600));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(speakable)->Arg(2000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void forVoice(benchmark::State& state)
{
    const std::string text = velmora::Speech::speakable(answer(2000), 600) + " слово";
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::Speech::forVoice(text, velmora::ReplyLang::en));
}
BENCHMARK(forVoice)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
