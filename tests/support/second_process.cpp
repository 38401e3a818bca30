#include "support/second_process.hpp"

#include <stdexcept>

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
        try {
            ok = setUp();
        } catch (...) {
        }
        const char c = ok ? 'y' : 'n';
        (void)!::write(ready_[1], &c, 1);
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

bool SecondProcess::ready()
{
    char c = 0;
    return ::read(ready_[0], &c, 1) == 1 && c == 'y';
}

bool SecondProcess::finish()
{
    if (pid_ <= 0)
        return false;
    (void)!::write(finish_[1], "x", 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace velmora::test
