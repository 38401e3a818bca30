/*
 * Forks children for tests that need a second process or one without root's rights. SecondProcess
 * talks to its child over two pipes: one byte comes back about the set-up, another tells the child
 * to end. Its calls go in the order construct, ready(), finish(), and the destructor does the last
 * if the test did not.
 */
#include "support/second_process.hpp"

#include <stdexcept>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

SecondProcess::SecondProcess(std::function<bool()> setUp, std::function<void()> whileHolding)
{
    if (::pipe(ready_) != 0 || ::pipe(finish_) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        bool ok = false;
        // An exception counts as a failed set-up; it must not unwind into the child's copy of the
        // test.
        try {
            ok = setUp();
        } catch (...) {
        }
        const char c = ok ? 'y' : 'n';
        (void)!::write(ready_[1], &c, 1);
        // With `whileHolding` the child does not read the finish byte, so finish() waits until
        // that function returns.
        if (ok && whileHolding) {
            try {
                whileHolding();
            } catch (...) {
                ::_exit(2);
            }
        } else {
            char ignored;
            (void)!::read(finish_[0], &ignored, 1);
        }
        ::_exit(ok ? 0 : 1);
    }
}

SecondProcess::~SecondProcess()
{
    finish();
    for (int fd : {ready_[0], ready_[1], finish_[0], finish_[1]})
        if (fd >= 0)
            ::close(fd);
}

// Takes the child's single byte, so call it once.
bool SecondProcess::ready()
{
    char c = 0;
    return ::read(ready_[0], &c, 1) == 1 && c == 'y';
}

bool SecondProcess::finish()
{
    // `pid_` is cleared below, so a second call, such as the destructor's, returns false without
    // waiting.
    if (pid_ <= 0)
        return false;
    (void)!::write(finish_[1], "x", 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int runUnprivileged(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Groups go first: after setuid the process no longer has the right to change them.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedUid) != 0 || ::setuid(unprivilegedUid) != 0))
            ::_exit(125);
        // The exit status when `body` throws.
        int code = 124;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace velmora::test
