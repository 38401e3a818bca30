#include "gateway/logind_awake.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include "core/async/core_loop.hpp"
#include "gateway/awake_service.hpp"
#include "gateway/gateway_host.hpp"
#include "gateway/gateway_options.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The condition is tried before the deadline is looked at, so one that already holds returns at
// once, and it is tried at least once even with a limit of zero.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A D-Bus bus of the test's own (a dbus-daemon on a socket in a temporary folder), standing in for
// the system bus.
class PrivateBus {
public:
    PrivateBus()
    {
        const fs::path socket = dir_ / "bus";
        address_ = "unix:path=" + socket.string();
        test::spit(dir_ / "bus.conf",
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>" + address_ + "</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                   "</busconfig>\n");
        const std::string config = "--config-file=" + (dir_ / "bus.conf").string();
        // The spawn call wants a null-terminated array of mutable char pointers, hence the casts.
        // The last argument points into config, which has to outlive the call.
        std::vector<char*> argv{const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                                const_cast<char*>(config.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The socket appears in the folder once the daemon listens, so its existence is the sign
        // that clients can connect. A daemon that failed to start leaves ready() false.
        ready_ = pid_ > 0 && waitUntil([&] { return fs::exists(socket); });
    }
    ~PrivateBus()
    {
        // The guard matters: kill() with -1 would signal every process the user may signal.
        // Waiting afterwards reaps the child and keeps the folder until the daemon has ended, as
        // dir_ is destroyed after this body.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }

private:
    test::TempDir dir_;
    std::string address_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// logind's Manager.Inhibit on a bus, as logind answers it: the lock is a pipe whose write end the
// caller gets; the lock lasts until every copy of that end is closed.
class StandInLogind {
public:
    struct Call {
        std::string what, who, why, mode;
        bool operator==(const Call&) const = default;
    };

    explicit StandInLogind(std::string address) : address_(std::move(address))
    {
        // The future is taken before the promise moves into the thread. Waiting on it means the
        // constructor returns only once the name is on the bus or the setup has failed.
        std::promise<bool> up;
        auto started = up.get_future();
        thread_ = std::thread([this, up = std::move(up)]() mutable { serve(up); });
        ready_ = started.get();
    }
    ~StandInLogind()
    {
        // The bus thread sees the flag after its current wait, 20 ms at most. The read ends are
        // closed after the join, when nothing can append to them any more, so no lock is taken.
        stop_ = true;
        thread_.join();
        for (int fd : readEnds_)
            ::close(fd);
    }
    StandInLogind(const StandInLogind&) = delete;
    StandInLogind& operator=(const StandInLogind&) = delete;

    bool ready() const { return ready_; }
    std::vector<Call> calls()
    {
        std::lock_guard guard(lock_);
        return calls_;
    }
    // Locks handed out that their holder still keeps.
    int held()
    {
        std::lock_guard guard(lock_);
        int count = 0;
        for (int fd : readEnds_) {
            // A zero timeout makes this a snapshot. With two locks handed out and one released,
            // poll() reports a hang-up for the released one and nothing for the other, giving 1.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0)
                ++count;  // no hang-up: a write end is still open
        }
        return count;
    }

private:
    static int inhibit(sd_bus_message* m, void* self, sd_bus_error*)
    {
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        if (const int r = sd_bus_message_read(m, "ssss", &what, &who, &why, &mode); r < 0)
            return r;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return -errno;
        auto* logind = static_cast<StandInLogind*>(self);
        {
            // The call is noted before the reply goes out, so a test may check calls() as soon as
            // hold() has returned, without waiting.
            std::lock_guard guard(logind->lock_);
            logind->calls_.push_back({what, who, why, mode});
            logind->readEnds_.push_back(ends[0]);
        }
        // The local write end has to be closed whether or not the reply succeeds: left open, it
        // would keep the pipe from hanging up and held() would never fall to 0.
        const int r = sd_bus_reply_method_return(m, "h", ends[1]);  // the reply carries a copy
        ::close(ends[1]);
        return r;
    }

    void serve(std::promise<bool>& up)
    {
        // The table is static because sd-bus keeps a pointer to it for as long as the object is
        // registered.
        static const sd_bus_vtable manager[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Inhibit", "ssss", "h", &StandInLogind::inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END,
        };
        sd_bus* bus = nullptr;
        // The chain stops at the first failure. The object is added before the name is requested,
        // so a client that finds the name also finds Inhibit behind it.
        const bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address_.c_str()) >= 0
                        && sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0
                        && sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                                                    "org.freedesktop.login1.Manager", manager, this)
                               >= 0
                        && sd_bus_request_name(bus, "org.freedesktop.login1", 0) >= 0;
        up.set_value(ok);
        while (ok && !stop_) {
            // A positive result means something was handled and more may be queued, so the loop
            // goes round again without waiting.
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0)
                break;
            if (r == 0)
                sd_bus_wait(bus, 20000);
        }
        sd_bus_flush_close_unref(bus);
    }

    std::string address_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    bool ready_ = false;
    std::mutex lock_;
    std::vector<Call> calls_;
    std::vector<int> readEnds_;
};

class LogindAwake : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start (scripts/install-deps installs it)";
        // sd-bus reads this variable when it opens the system bus, so it is set before any backend
        // is made.
        env.set("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    }

    PrivateBus bus;
    test::ScopedEnv env;
};

TEST_F(LogindAwake, HoldsAnIdleSleepBlockLockUntilReleased)
{
    StandInLogind logind(bus.address());
    ASSERT_TRUE(logind.ready());
    AwakeService awake(makeLogindAwakeBackend());
    EXPECT_TRUE(awake.hold());
    EXPECT_TRUE(awake.isHeld());
    EXPECT_EQ(logind.calls(), (std::vector<StandInLogind::Call>{{"idle:sleep", "Velmora", AwakeService::reason, "block"}}));
    EXPECT_EQ(logind.held(), 1);

    awake.release();
    EXPECT_FALSE(awake.isHeld());
    EXPECT_TRUE(waitUntil([&] { return logind.held() == 0; }));
}

TEST_F(LogindAwake, TheGatewayGivesItsLockBackWhenItStops)
{
    StandInLogind logind(bus.address());
    ASSERT_TRUE(logind.ready());
    test::TempDir dir;
    CoreLoop loop;
    auto host = GatewayHost::create(loop.context(), GatewayOptions{.home = Home(dir / "data"),
                                                                   .userHome = dir / "home",
                                                                   .port = 0,
                                                                   .bind = "127.0.0.1",
                                                                   .keepAwake = true,
                                                                   .controlSocket = false});
    EXPECT_TRUE(loop.spawn(host->start()).get().awake);
    EXPECT_EQ(logind.held(), 1);
    loop.spawn(host->stop()).get();
    EXPECT_TRUE(waitUntil([&] { return logind.held() == 0; }));
    // The host is destroyed inside a coroutine spawned on the loop. The closure is a temporary
    // that lives until the end of the statement, and get() waits within it, so the captured
    // reference stays valid while the coroutine runs.
    loop.spawn([&host]() -> asio::awaitable<void> {
            host.reset();
            co_return;
        }())
        .get();
}

TEST_F(LogindAwake, ABusWithoutLogindKeepsNothingAwake)
{
    AwakeService awake(makeLogindAwakeBackend());
    EXPECT_FALSE(awake.hold());
    EXPECT_FALSE(awake.isHeld());
}

} // namespace
} // namespace velmora
