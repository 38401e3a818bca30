#pragma once

// A program (velmora, velmora-gateway, or a test program standing in for one) run as a child with its own
// home, data and runtime folders; its standard output read line by line, its standard error
// kept. The time limits are generous: sanitizer builds on a loaded machine start slowly, and a
// limit only decides how long a failing run takes to say so.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

class Program {
public:
    using Clock = std::chrono::steady_clock;

    // `home` gets the user's home, data and runtime folders; `extraEnv` adds NAME=value entries.
    Program(std::vector<std::string> argv, const std::filesystem::path& home, std::vector<std::string> extraEnv = {})
    {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        std::vector<std::string> env{"HOME=" + home.string(),
                                     "XDG_DATA_HOME=" + (home / "data").string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                     "PATH=/usr/bin:/bin",
                                     "QT_QPA_PLATFORM=offscreen",
                                     "QT_QUICK_BACKEND=software",
                                     "VELMORA_REDUCE_MOTION=1",
                                     "LANG=C.UTF-8"};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (spawned != 0)
            throw std::runtime_error("cannot start " + argv[0]);
    }
    ~Program()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }

    // The next line of standard output, none when the output ended or `limit` passed first.
    std::optional<std::string> line(std::chrono::milliseconds limit = std::chrono::seconds(90))
    {
        const auto end = Clock::now() + limit;
        for (;;) {
            if (const auto at = pending_.find('\n'); at != std::string::npos) {
                std::string text = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                return text;
            }
            if (outEnded_)
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(left)) <= 0)
                continue;
            if (fds[1].revents)
                readInto(err_, stderr_, errEnded_);
            if (fds[0].revents)
                readInto(out_, pending_, outEnded_);
        }
    }

    // Waits for the end; the exit status, or none when it did not end within `limit` or was
    // killed by a signal. Reads the rest of both outputs.
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(90))
    {
        const auto end = Clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                drain();
                if (WIFEXITED(status))
                    return WEXITSTATUS(status);
                return std::nullopt;
            }
            if (Clock::now() >= end)
                return std::nullopt;
            pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (::poll(fds, 2, 20) > 0) {
                if (fds[0].revents)
                    readInto(out_, pending_, outEnded_);
                if (fds[1].revents)
                    readInto(err_, stderr_, errEnded_);
            }
        }
        return std::nullopt;
    }

    void signal(int number) const
    {
        if (pid_ > 0)
            ::kill(pid_, number);
    }

    // Standard output not yet taken as lines, and standard error so far.
    const std::string& output() const { return pending_; }
    const std::string& errors() const { return stderr_; }

private:
    static void readInto(int fd, std::string& into, bool& ended)
    {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            into.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            ended = true;
    }
    void drain()
    {
        while (!outEnded_)
            readInto(out_, pending_, outEnded_);
        while (!errEnded_)
            readInto(err_, stderr_, errEnded_);
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool outEnded_ = false;
    bool errEnded_ = false;
    std::string pending_;
    std::string stderr_;
};

} // namespace velmora::test
