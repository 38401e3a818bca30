// Private atomic write and sidecar lock cycle, run by hand: build/bench/store_bench
#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include "core/async/core_loop.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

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
        auto lock = runBlocking(ctx, FileLock::acquire(dir / "config.json", 3000));
        lock.release();
    }
}
BENCHMARK(BM_LockAcquireRelease)->Unit(benchmark::kMicrosecond);

void BM_Fingerprint(benchmark::State& state)
{
    test::TempDir dir;
    FileUtil::writePrivateFile(dir / "state.json", "{}");
    for (auto _ : state)
        benchmark::DoNotOptimize(FileUtil::fingerprint(dir / "state.json"));
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
