#pragma once

#include <functional>

#include <sys/types.h>

namespace velmora::test {

// Another process of the same user, forked from the test: it runs `setUp` (typically taking a
// lock), reports whether that worked, then runs `whileHolding` when given, or else waits until
// finish() before it ends and so gives up what it holds. Only the child runs the functions.
class SecondProcess {
public:
    explicit SecondProcess(std::function<bool()> setUp, std::function<void()> whileHolding = {});
    ~SecondProcess();
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;

    // Waits for the child's set-up; true when it worked.
    bool ready();
    // Lets the child end and waits for it; true when it exited with status 0.
    bool finish();

private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int finish_[2] = {-1, -1};
};

// The user id of "nobody", which a test running as root hands files to or becomes.
inline constexpr uid_t unprivilegedUid = 65534;

// Runs `body` in a forked child that first gives up root, when this process has it, for
// unprivileged uid and gid (so permission checks apply to it, as they do on a user's machine;
// CI runs as root). Returns what `body` returned as the child's exit status (0 to 255), 125 when
// the privileges could not be given up, or -1 when the child did not exit normally.
int runUnprivileged(const std::function<int()>& body);

} // namespace velmora::test
