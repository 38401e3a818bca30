// velmora-gateway: the gateway of a data folder on its own, started as the app starts it, until
// SIGTERM or SIGINT stops it in order (requests ended, activity written, the folder's lock given up).

#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

#include "core/async/core_loop.hpp"
#include "core/store/home.hpp"
#include "gateway/gateway_host.hpp"
#include "ui/app_prefs.hpp"

namespace {

using namespace velmora;

// Starts a GatewayHost on a CoreLoop, waits for a stop signal and shuts both down in order. parse
// turns the command line into Args, and main combines those with the data folder and its
// preferences into GatewayOptions. The main thread only hands start and stop to the loop and
// blocks on their results. Bad arguments exit with 2, and failures to open the folder, start or
// stop exit with 1.
constexpr const char* usage = R"(usage: velmora-gateway [--data DIR] [--port N] [--bind ADDR] [--bdk-base-url URL] [--lab] [--probe-wait]

Runs the Velmora gateway of a data folder until SIGTERM or SIGINT.

options:
  --data DIR            the data folder (default: the app's, $XDG_DATA_HOME/Velmora)
  --port N              listening port, 0 for any free one (default: the settings' port)
  --bind ADDR           bind address (default: the settings' bind address)
  --bdk-base-url URL    the Vare Zid API address: the public one or a loopback test server
  --lab                 serve the lab's scripted conversations
  --probe-wait          serve the wait-time probe
  --help                show this text
)";

// An empty optional means the option was not given, which is passed on as such so that the default
// can be chosen elsewhere. That keeps --port 0 distinct from no port at all.
struct Args {
    std::optional<std::filesystem::path> data;
    std::optional<std::int64_t> port;
    std::optional<std::string> bind;
    std::optional<std::string> bdkBaseURL;
    bool lab = false;
    bool probeWait = false;
    bool help = false;
};

// A type of its own, so main can answer command-line mistakes with status 2 while other exceptions
// give 1.
class BadArgument : public std::exception {
public:
    explicit BadArgument(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

Args parse(int argc, char** argv)
{
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Advances the loop's own i, so each call consumes one argument and the next pass starts
        // after it. It must be called once per option. The next argument is taken as it is, even
        // if it looks like an option.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw BadArgument(std::string(arg) + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so "--help --nonsense" is still reported as a bad
            // argument.
            args.help = true;
        } else if (arg == "--data") {
            const std::string dir = value();
            if (dir.empty())
                throw BadArgument("--data needs a folder");
            args.data = dir;
        } else if (arg == "--port") {
            const std::string text = value();
            std::int64_t port = 0;
            // Five characters at most keeps std::stoll within range, and the digit test below
            // keeps it from throwing. "70000" passes both and is refused by the 65535 limit;
            // "000080" is refused for its length.
            bool ok = !text.empty() && text.size() <= 5;
            for (const char c : text)
                ok = ok && c >= '0' && c <= '9';
            if (ok)
                port = std::stoll(text);
            if (!ok || port > 65535)
                throw BadArgument("--port needs a number from 0 to 65535");
            args.port = port;
        } else if (arg == "--bind") {
            args.bind = value();
            if (args.bind->empty())
                throw BadArgument("--bind needs an address");
        } else if (arg == "--bdk-base-url") {
            args.bdkBaseURL = value();
            // Checked while parsing, so a refused address ends the program before the data folder
            // is opened or a thread started.
            if (!GatewayOptions::isAllowedBase(*args.bdkBaseURL))
                throw BadArgument(std::string(GatewayOptions::refusedBaseText));
        } else if (arg == "--lab") {
            args.lab = true;
        } else if (arg == "--probe-wait") {
            args.probeWait = true;
        } else {
            throw BadArgument("unknown option " + std::string(arg));
        }
    }
    return args;
}

int fail(const std::string& message, int status)
{
    std::cerr << "velmora-gateway: " << message << std::endl;
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Args args;
    try {
        args = parse(argc, argv);
    } catch (const BadArgument& e) {
        return fail(e.what(), 2);
    }
    if (args.help) {
        std::cout << usage;
        return 0;
    }

    // Blocked before any thread starts, so that only the sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared outside the try block because the options below and the rest of main still need it;
    // the optional lets construction happen inside.
    std::optional<Home> home;
    try {
        home.emplace(args.data);
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
    GatewayOptions options{
        .home = *home,
        .userHome = Home::userHome(),
        .port = args.port,
        .bind = args.bind,
        .probeWait = args.probeWait,
        .lab = args.lab,
        .keepAwake = AppPrefs::load(*home).keepAwake,
    };
    // Assigned only when given, so GatewayOptions otherwise keeps its own initial value.
    if (args.bdkBaseURL)
        options.bdkBaseURL = *args.bdkBaseURL;

    // Lives outside the block so that the loop and host are gone before the status is returned.
    int status = 0;
    {
        CoreLoop loop;
        auto host = GatewayHost::create(loop.context(), std::move(options));
        try {
            // Blocks until start has finished on the loop. The address printed next comes from its
            // result, since args.bind and args.port may be empty.
            const GatewayStatus started = loop.spawn(host->start()).get();
            std::cout << "listening on " << started.bind << ":" << started.port << std::endl;
            int signal = 0;
            // A signal that arrived during start stayed pending because it was blocked, so this
            // returns at once and the stop still runs in order.
            sigwait(&stopSignals, &signal);
            // Needs the loop still running, so it comes before loop.stop. If start threw, this is
            // skipped and control goes straight to the teardown below.
            loop.spawn(host->stop()).get();
        } catch (const std::exception& e) {
            status = fail(e.what(), 1);
        }
        // Everything left on the loop ends first (the control socket's thread within 100 ms); the
        // host's stores then go with nothing running.
        loop.stop();
        host.reset();
    }
    return status;
}
