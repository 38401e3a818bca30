#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/error.hpp"

namespace velmora {

// The signing tool's two modes, tried in turn.
enum class SignMode { peopleWhoKnowMe, anyone };
inline constexpr std::array<SignMode, 2> allSignModes{SignMode::peopleWhoKnowMe, SignMode::anyone};
// "people-who-know-me", "anyone".
std::string_view text(SignMode mode);

// Signing gave up after its last attempt.
class SignError : public Error {
public:
    using Error::Error;
};

// A command ended with an exit status other than 0.
class CommandFailed : public Error {
public:
    explicit CommandFailed(int status);
    int status() const { return status_; }

private:
    int status_;
};

// Signs a Shortcut file with the Shortcuts command-line tool, whose signing service can fail for a
// while: the modes alternate and the waits grow between attempts.
namespace Signer {

// Waits between attempts, in milliseconds; the last one repeats.
inline constexpr std::array<std::int64_t, 5> backoffMs{2000, 4000, 8000, 16000, 30000};
// "/bin/sh" runs the tool with this script: the signed file is created for its owner only. The paths
// travel as arguments, never inside the script.
inline constexpr std::array<std::string_view, 2> umaskLauncher{"-c", "umask 077 && exec \"$0\" \"$@\""};
// Every signed Shortcut file begins with these bytes.
inline constexpr std::string_view signedMark = "AEA1";
// Where the tool is looked for unless a setting names another path.
inline constexpr std::string_view defaultCommand = "/usr/bin/shortcuts";

// Runs one command (path, arguments); finishes on exit status 0, else throws (CommandFailed).
using Run = std::function<asio::awaitable<void>(std::string path, std::vector<std::string> args)>;
// Waits between attempts; throws when the waiting coroutine is cancelled.
using Wait = std::function<asio::awaitable<void>(std::int64_t ms)>;
// Told before each attempt: its number (from 1) and mode.
using OnAttempt = std::function<void(int attempt, SignMode mode)>;

struct Signed {
    SignMode mode;
    int attempts; // the number of the attempt that succeeded

    bool operator==(const Signed&) const = default;
};

// The default runner: the process started with standard output and error to the null device, its
// end awaited on the worker pool. Throws CommandFailed for a status other than 0 and
// std::system_error when the process cannot be started.
asio::awaitable<void> runProcess(std::string path, std::vector<std::string> args);
// The default wait: a timer on the awaiting coroutine's executor.
asio::awaitable<void> sleep(std::int64_t ms);

// Up to `attempts` runs of `command sign --mode M --input I --output O` through the umask launcher.
// Success is exit status 0 alone. After the last failure throws SignError naming the attempts and
// the last exit status ("unknown" when the tool never ran); an error of `wait` ends it at once.
asio::awaitable<Signed> sign(std::string input, std::string output, int attempts,
                             std::string command = std::string(defaultCommand), Run run = runProcess,
                             Wait wait = sleep, OnAttempt onAttempt = {});

// Whether `command` is an executable file, checked without running anything. Without one, signing
// can only fail, and the app delivers the unsigned Shortcut instead.
bool available(const std::string& command = std::string(defaultCommand));

} // namespace Signer

} // namespace velmora
