// velmora-fake-bdk: the bot service imitated on loopback, so the gateway can be run by hand
// without an account. Serves the three calls under /v0/grokbot/sessions on 127.0.0.1.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "support/fake_bdk.hpp"

namespace {

// Runs a FakeBdk server until SIGINT or SIGTERM arrives. The command line is checked first, with
// number bounding the numeric options and fail ending a bad one with the usage text and status 2.
// The server is then built with the chosen answer delay, and the main thread does nothing more
// than wait for a signal. Leaving the try block destroys the server, and the exit status is 0, or
// 1 if an exception came out of it.
constexpr const char* usage = R"(usage: velmora-fake-bdk --port N [--answer-after-ms D]

Serves an imitation of the Vare Zid sessions API under /v0/grokbot/sessions on 127.0.0.1.
Any bearer key is accepted except "rejected-key" (answered with 401). Every posted message is
answered by one bot entry that starts with the message's reply tag and quotes the question.

options:
  --port N              port to listen on (0 picks a free one)
  --answer-after-ms D   milliseconds before the bot answers a message (default 300)
  --help                show this text
)";

// Takes decimal digits only, so a sign, a space or a suffix such as "300ms" gives nullopt, as do
// null and empty text. Zero is valid.
std::optional<std::int64_t> number(const char* text, std::int64_t max)
{
    if (!text || !*text)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        value = value * 10 + (*p - '0');
        // Testing after every digit keeps value at or below max before the next multiplication, so
        // long input cannot overflow. With max 65535, "70000" passes 7, 70, 700 and 7000 and is
        // refused at 70000.
        if (value > max)
            return std::nullopt;
    }
    return value;
}

int fail(const std::string& message)
{
    std::cerr << "velmora-fake-bdk: " << message << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::int64_t> port;
    std::int64_t answerAfterMs = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
        // Null when the option is the last argument; number refuses null, so a missing value and a
        // malformed one share a message.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--port") {
            port = number(value, 65535);
            if (!port)
                return fail("--port needs a number from 0 to 65535");
            ++i;
        } else if (arg == "--answer-after-ms") {
            const auto ms = number(value, 86'400'000);
            if (!ms)
                return fail("--answer-after-ms needs a number of milliseconds up to 86400000");
            answerAfterMs = *ms;
            ++i;
        } else {
            return fail("unknown option " + std::string(arg));
        }
    }
    // Port 0 is a real choice, so an absent option is told apart by the empty optional and not by
    // a zero.
    if (!port)
        return fail("--port is required");

    // Blocked before the server's thread starts, so only sigwait below sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        velmora::test::FakeBdk fake(static_cast<std::uint16_t>(*port));
        velmora::test::FakeBdk::Answer answer;
        answer.afterMs = answerAfterMs;
        fake.setAnswer(answer);
        // Prints the server's own port, since *port is 0 when a free one was asked for; endl
        // flushes, so a reader on a pipe sees the line before the wait begins.
        std::cout << "listening on 127.0.0.1:" << fake.port() << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        std::cerr << "velmora-fake-bdk: cannot listen on 127.0.0.1:" << *port << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
