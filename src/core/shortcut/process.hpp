#pragma once

#include <optional>
#include <string>
#include <vector>

// Running a command-line tool: posix_spawn with an argument vector, never a shell string.
// Blocking: callers run it off the core and main threads (WorkerPool).
namespace velmora::Process {

struct Outcome {
    int status = 0;     // the exit status; 128 + the signal's number when a signal ended it
    std::string output; // standard output, when it was asked for
};

// Runs `path` with `args` (argv[0] is `path`) and waits for it to end. Standard input and standard
// error are the null device; standard output is read into Outcome::output when `captureOutput`,
// otherwise the null device too. Throws std::system_error when the process cannot be started.
Outcome run(const std::string& path, const std::vector<std::string>& args, bool captureOutput);

// The standard output of a run that ended with status 0; none when it could not be started or failed.
std::optional<std::string> output(const std::string& path, const std::vector<std::string>& args);

} // namespace velmora::Process
