/*
 * Spawns a program with its output on a pipe and its errors discarded; the pid and read end kept
 * by the constructor serve line reads, memory samples and shutdown, and the destructor kills and
 * reaps a child not yet stopped.
 */
#pragma once

// A program started by a benchmark, its standard output read line by line.

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::bench {

class Child {
public:
    explicit Child(std::vector<std::string> argv)
    {
        int out[2];
        // Close-on-exec keeps the child from inheriting either end; its copy on descriptor 1 lacks
        // the flag, so end of file follows its exit.
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            throw std::runtime_error("cannot start " + argv[0]);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        fd = out[0];
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(fd);
    }

    std::string line()
    {
        std::string text;
        char c;
        // Byte-wise reads leave whatever follows the newline in the pipe; end of file also ends
        // the line.
        while (::read(fd, &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }
    int stop()
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Already reaped, so the destructor must not signal this number again.
        pid = -1;
        return status;
    }
    long rssKiB() const
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        // "VmRSS:  5120 kB" gives 5120, as stol skips the blanks and stops before the unit.
        for (std::string row; std::getline(in, row);)
            if (row.rfind("VmRSS:", 0) == 0)
                return std::stol(row.substr(6));
        return -1;
    }

    pid_t pid = -1;
    int fd = -1;
};

} // namespace velmora::bench
