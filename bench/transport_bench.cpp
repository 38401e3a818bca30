// Round trips of the curl transport against the loopback server, beside plain blocking
// curl_easy_perform on one reused handle. Run by hand: build/bench/transport_bench
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "support/loopback_server.hpp"

namespace velmora {
namespace {

test::LoopbackServer& server()
{
    static test::LoopbackServer s;
    return s;
}

void routes()
{
    static const bool once = [] {
        const test::ScriptedResponse pong{200, {{"Content-Type", "application/json"}}, "{\"delivery\":\"duplicate\"}"};
        server().route("GET", "/ping", pong);
        server().route("POST", "/ping", pong);
        return true;
    }();
    (void)once;
}

// range(0): request body bytes (0 sends a GET).
HTTPRequest request(std::int64_t bodyBytes)
{
    HTTPRequest r{server().url("/ping"), bodyBytes ? "POST" : "GET",
                  {{"authorization", "Bearer bench"}, {"content-type", "application/json"}},
                  std::nullopt, 10000};
    if (bodyBytes)
        r.body = std::string(static_cast<std::size_t>(bodyBytes), 'b');
    return r;
}

asio::awaitable<void> sequential(benchmark::State& state, CurlTransport& transport, HTTPRequest r)
{
    for (auto _ : state) {
        HTTPResponse response = co_await transport.send(r);
        benchmark::DoNotOptimize(response.body.data());
    }
}

void BM_CurlTransport(benchmark::State& state)
{
    routes();
    asio::io_context ctx;
    {
        CurlTransport transport(ctx);
        runBlocking(ctx, sequential(state, transport, request(state.range(0))));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlTransport)->Arg(0)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_CurlEasyBlocking(benchmark::State& state)
{
    routes();
    const HTTPRequest r = request(state.range(0));
    CURL* easy = curl_easy_init();
    std::string body;
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : r.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    if (r.body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body->data());
    }
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("curl_easy_perform failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlEasyBlocking)->Arg(0)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Throughput with range(0) sends in flight at once on the one loop.
void BM_CurlTransportConcurrent(benchmark::State& state)
{
    routes();
    const auto inFlight = state.range(0);
    asio::io_context ctx;
    {
        CurlTransport transport(ctx);
        const HTTPRequest r = request(0);
        for (auto _ : state) {
            for (std::int64_t i = 0; i < inFlight; ++i)
                asio::co_spawn(ctx, transport.send(r), [](std::exception_ptr e, HTTPResponse) {
                    if (e)
                        std::rethrow_exception(e);
                });
            ctx.restart();
            ctx.run();
        }
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
}
BENCHMARK(BM_CurlTransportConcurrent)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
