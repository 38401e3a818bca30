/*
 * Repeats a signing command, changing the mode from one attempt to the next and pausing in
 * between, until a run ends without throwing or the attempts are used up. Running, waiting and
 * reporting are callables passed in; the default runner blocks a worker thread and turns a nonzero
 * exit status into CommandFailed, whose status the loop keeps for its final message.
 */
#include "core/shortcut/signer.hpp"

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "core/async/pause.hpp"
#include "core/async/worker_pool.hpp"
#include "core/shortcut/process.hpp"

namespace velmora {

std::string_view text(SignMode mode)
{
    return mode == SignMode::peopleWhoKnowMe ? "people-who-know-me" : "anyone";
}

CommandFailed::CommandFailed(int status)
    : Error("command failed with exit status " + std::to_string(status)), status_(status)
{
}

namespace Signer {

asio::awaitable<void> runProcess(std::string path, std::vector<std::string> args)
{
    const int status = co_await WorkerPool::run<int>(
        [path = std::move(path), args = std::move(args)] { return Process::run(path, args, false).status; });
    if (status != 0)
        throw CommandFailed(status);
}

asio::awaitable<void> sleep(std::int64_t ms)
{
    co_await Pause::forMs(ms);
}

asio::awaitable<Signed> sign(std::string input, std::string output, int attempts, std::string command, Run run,
                             Wait wait, OnAttempt onAttempt)
{
    std::string lastExit = "unknown";
    for (int n = 1; n <= attempts; ++n) {
        // Odd attempts take the first mode and even ones the second: for n = 3, (3 - 1) % 2 = 0.
        const SignMode mode = allSignModes[static_cast<std::size_t>(n - 1) % allSignModes.size()];
        if (onAttempt)
            onAttempt(n, mode);
        // With `sh -c`, the word after the script becomes $0, here `command`, and "$@" starts at
        // "sign". The list is built anew for each attempt because it is moved into the runner.
        std::vector<std::string> args{std::string(umaskLauncher[0]),
                                      std::string(umaskLauncher[1]),
                                      command,
                                      "sign",
                                      "--mode",
                                      std::string(text(mode)),
                                      "--input",
                                      input,
                                      "--output",
                                      output};
        try {
            co_await run("/bin/sh", std::move(args));
            co_return Signed{mode, n};
        } catch (const CommandFailed& e) {
            lastExit = std::to_string(e.status());
        } catch (...) {
            // Replaces a status left by an earlier attempt, so the message describes the last one.
            lastExit = "unknown";
        }
        // The wait stands outside the handlers because co_await is not allowed in a catch block.
        // Seven attempts wait 2000, 4000, 8000, 16000, 30000 and 30000 ms.
        if (n < attempts)
            co_await wait(backoffMs[std::min<std::size_t>(static_cast<std::size_t>(n - 1), backoffMs.size() - 1)]);
    }
    throw SignError("signing failed after " + std::to_string(attempts) + " attempts (last exit: " + lastExit +
                    "); Apple's signing service may be down, try again later");
}

bool available(const std::string& command)
{
    struct stat st {};
    // A searchable directory also passes the X_OK test, hence the check for a regular file.
    return ::stat(command.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(command.c_str(), X_OK) == 0;
}

} // namespace Signer

} // namespace velmora
