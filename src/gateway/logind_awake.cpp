#include "gateway/logind_awake.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include <systemd/sd-bus.h>

namespace velmora {

namespace {

// How long a call to logind may take; the gateway makes it on a worker thread.
constexpr std::uint64_t callTimeoutUsec = 2'000'000;

// Each held assertion is an inhibitor lock: logind keeps it while we keep its descriptor open.
class LogindAwakeBackend : public AwakeBackend {
public:
    ~LogindAwakeBackend() override
    {
        for (const auto& [id, fd] : locks_)
            ::close(fd);
    }

    std::optional<std::uint32_t> createAssertion(const std::string& name) override
    {
        const int fd = inhibit(name);
        if (fd < 0)
            return std::nullopt;
        if (++next_ == 0)
            ++next_;
        locks_[next_] = fd;
        return next_;
    }

    void releaseAssertion(std::uint32_t id) override
    {
        const auto it = locks_.find(id);
        if (it == locks_.end())
            return;
        ::close(it->second);
        locks_.erase(it);
    }

    void beginActivity(const std::string&) override {}
    void endActivity() override {}

private:
    // The lock's descriptor (ours to close), or -1.
    static int inhibit(const std::string& why)
    {
        sd_bus* bus = nullptr;
        if (sd_bus_open_system(&bus) < 0)
            return -1;
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        sd_bus_error error{}; // SD_BUS_ERROR_NULL is a C compound literal
        int fd = -1;
        if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "Inhibit")
                >= 0
            && sd_bus_message_append(call, "ssss", "idle:sleep", "Velmora", why.c_str(), "block") >= 0
            && sd_bus_call(bus, call, callTimeoutUsec, &error, &reply) >= 0) {
            int received = -1;
            // The reply owns the received descriptor: keep a copy of our own.
            if (sd_bus_message_read(reply, "h", &received) >= 0)
                fd = ::fcntl(received, F_DUPFD_CLOEXEC, 3);
        }
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        return fd;
    }

    std::map<std::uint32_t, int> locks_;
    std::uint32_t next_ = 0;
};

} // namespace

std::unique_ptr<AwakeBackend> makeLogindAwakeBackend()
{
    return std::make_unique<LogindAwakeBackend>();
}

} // namespace velmora
