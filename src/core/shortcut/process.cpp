/*
 * Starts a program with posix_spawn, collects its standard output through a pipe if asked, and
 * waits for it to end. The order in run() matters: set up the file actions, spawn, close the own
 * write end, read to the end of the output, and only then wait for the child. output() builds on
 * run() and turns a failed start or a nonzero status into no value.
 */
#include "core/shortcut/process.hpp"

#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::Process {

namespace {

// Owns the spawn attributes and file actions for one start.
struct Spawn {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    Spawn()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The child starts with default signal handling and no blocked signals, whatever this
        // process set up for itself (an ignored SIGPIPE would otherwise be inherited).
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Spawn()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
};

// Closes its descriptor when it goes out of scope, also when run() throws. The value -1 means
// none, so an early reset() is not followed by a second close.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 128; // nothing to wait for: count it as a failure, never as success
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137, the shell's convention; a program that itself exits
    // with 137 looks the same.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 128;
}

} // namespace

Outcome run(const std::string& path, const std::vector<std::string>& args, bool captureOutput)
{
    Spawn spawn;
    Fd readEnd;
    Fd writeEnd;
    // A tool that reads its input gets end of file at once and does not wait on this process's
    // input.
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput) {
        int fds[2];
        // Both ends close on exec, so a child started meanwhile by another thread cannot keep the
        // write end open and hold off the end of file.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot start " + path);
        readEnd.fd = fds[0];
        writeEnd.fd = fds[1];
        // dup2 clears close-on-exec on the copy only.
        posix_spawn_file_actions_adddup2(&spawn.actions, writeEnd.fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&spawn.actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    // Room for the path, the arguments and the closing null pointer: three arguments make five
    // entries. The pointers refer to the caller's strings, which outlive the spawn call.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), &spawn.actions, &spawn.attributes, argv.data(), environ);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "cannot start " + path);
    // Must happen before reading: while this process holds a write end, read() never reports the
    // end of file and the loop would hang.
    writeEnd.reset();

    Outcome out;
    // Read before waiting: a child that fills the pipe blocks until someone reads, so waiting
    // first could leave both sides stuck.
    if (captureOutput) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
            if (n > 0)
                out.output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        readEnd.reset();
    }
    out.status = waitFor(pid);
    return out;
}

std::optional<std::string> output(const std::string& path, const std::vector<std::string>& args)
{
    try {
        Outcome o = run(path, args, true);
        if (o.status != 0)
            return std::nullopt;
        return std::move(o.output);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace velmora::Process
