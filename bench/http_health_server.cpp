// The gateway's HTTP server with a stub handler, for bench/http_health.sh: GET /v1/health answers
// {"ok":true}, everything else 404. One core thread, the gateway's own time-outs. Prints
// "listening on PORT" once it listens; ends on SIGINT or SIGTERM.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <asio/use_awaitable.hpp>

#include "gateway/http_server.hpp"

using namespace velmora;

int main(int argc, char** argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    asio::io_context loop;
    HTTPServer server("127.0.0.1");
    VoiceHandler health = [](VoiceRequest request) -> asio::awaitable<VoiceResponse> {
        if (request.method == "GET" && request.target.substr(0, request.target.find('?')) == "/v1/health")
            co_return VoiceResponse::json(200, R"({"ok":true})");
        co_return VoiceResponse::json(404, R"({"error":"not found"})");
    };
    asio::signal_set stopSignals(loop, SIGINT, SIGTERM);
    int status = 0;
    asio::co_spawn(
        loop,
        [&]() -> asio::awaitable<void> {
            try {
                const int bound = co_await server.start(port, health, 10000, 70000);
                std::printf("listening on %d\n", bound);
                std::fflush(stdout);
                co_await stopSignals.async_wait(asio::use_awaitable);
                co_await server.stop();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "http_health_server: %s\n", e.what());
                status = 1;
            }
        },
        asio::detached);
    loop.run();
    return status;
}
