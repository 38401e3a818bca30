#include "gateway/control_client.hpp"
#include "gateway/control_server.hpp"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::messageOf;

// A raw client for what ControlClient never sends: unfinished lines, floods, slow writes.
struct RawClient {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    explicit RawClient(const fs::path& path)
    {
        sockaddr_un address{};
        const unsigned length = ControlSocket::addressOf(path.string(), address);
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    }
    ~RawClient() { ::close(fd); }

    void send(const std::string& bytes) { (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Everything until the server closes.
    std::string rest()
    {
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

    bool connected = false;
};

struct ControlSocketTest : ::testing::Test {
    test::TempDir dir;
    fs::path path = dir / "control.sock";
    CoreLoop loop;
    std::atomic<int> calls{0};
    std::atomic<int> delayMs{0};

    // Answers "<line>" with "got:<line>", after `delayMs`; "big" with 16 MiB.
    ControlServer::Handler echo()
    {
        return [this](std::string line) -> asio::awaitable<std::string> {
            ++calls;
            if (line == "big")
                co_return std::string(16 << 20, 'x');
            if (delayMs > 0) {
                asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(delayMs.load()));
                co_await timer.async_wait(asio::use_awaitable);
            }
            co_return "got:" + line;
        };
    }

    std::unique_ptr<ControlServer> open(const fs::path& p)
    {
        return std::make_unique<ControlServer>(p, loop.executor(), echo());
    }
};

TEST_F(ControlSocketTest, OneLineInOneLineOut)
{
    auto server = open(path);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(ControlClient::call(path, R"({"cmd":"status"})", 5000), R"(got:{"cmd":"status"})");
    EXPECT_EQ(ControlClient::call(path, "", 5000), "got:");

    // Only what precedes the first line feed counts, however it arrives.
    RawClient slow(path);
    ASSERT_TRUE(slow.connected);
    for (const char* piece : {"{\"cm", "d\":", "1}\nignored\n"}) {
        slow.send(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(slow.rest(), "got:{\"cmd\":1}\n");
}

TEST_F(ControlSocketTest, PathLimitIs103Bytes)
{
    const std::string base = dir.path().string() + "/";
    const fs::path longest = base + std::string(ControlSocket::maxPathBytes - base.size(), 's');
    const fs::path tooLong = longest.string() + "s";
    ASSERT_EQ(longest.string().size(), 103u);

    auto server = open(longest);
    EXPECT_EQ(ControlClient::call(longest, "x", 5000), "got:x");
    EXPECT_EQ(messageOf([&] { open(tooLong); }), "the control socket path is too long");
    EXPECT_FALSE(fs::exists(tooLong));
    // The client does not cut the path down to another one.
    EXPECT_EQ(messageOf([&] { ControlClient::call(tooLong, "x", 5000); }), "the control socket path is too long");
}

TEST_F(ControlSocketTest, OnlyAStaleSocketIsReplaced)
{
    test::spit(path, "keep");
    EXPECT_EQ(messageOf([&] { open(path); }), "control.sock exists and is not a socket");
    EXPECT_EQ(test::slurp(path), "keep");
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(messageOf([&] { open(path); }), "control.sock exists and is not a socket");
    EXPECT_TRUE(fs::is_directory(path));
    fs::remove(path);

    {
        // A socket left behind by a process that ended without removing it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        const unsigned length = ControlSocket::addressOf(path.string(), address);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), length), 0);
        ::close(fd);
    }
    auto server = open(path);
    EXPECT_EQ(ControlClient::call(path, "x", 5000), "got:x");
}

TEST_F(ControlSocketTest, UnfinishedOrOversizedRequestsGetNoReply)
{
    auto server = open(path);
    {
        RawClient noLineFeed(path);
        noLineFeed.send(R"({"cmd":"status"})");
        ::shutdown(noLineFeed.fd, SHUT_WR);
        EXPECT_EQ(noLineFeed.rest(), "");
    }
    {
        // More than 64 KiB before the line feed, and a line feed just past the limit.
        RawClient flood(path);
        flood.send(std::string(ControlSocket::maxRequestBytes, 'a') + "b\n");
        EXPECT_EQ(flood.rest(), "");
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ControlClient::call(path, "x", 5000), "got:x") << "the server goes on serving";
}

TEST_F(ControlSocketTest, PeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    auto server = open(path);
    // Let the other user reach the socket at all, so that only the server's own check refuses it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // It reaches the server, which closes without a word (its write may even fail first).
        RawClient other(path);
        if (!other.connected)
            ::_exit(4);
        other.send("{\"cmd\":\"status\"}\n");
        ::_exit(other.rest().empty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(ControlSocketTest, ClientsAreServedOneAfterAnother)
{
    auto server = open(path);
    delayMs = 100;
    std::vector<std::string> replies(3);
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < replies.size(); ++i)
        clients.emplace_back([&, i] { replies[i] = ControlClient::call(path, std::to_string(i), 10000); });
    for (auto& t : clients)
        t.join();
    for (std::size_t i = 0; i < replies.size(); ++i)
        EXPECT_EQ(replies[i], "got:" + std::to_string(i));
}

TEST_F(ControlSocketTest, APeerThatDoesNotReadItsReplyIsLeftBehind)
{
    auto server = open(path);
    RawClient deaf(path);
    deaf.send("big\n");
    // The reply cannot be written whole: it is abandoned, and the next client is served.
    EXPECT_EQ(ControlClient::call(path, "x", 15000), "got:x");
}

TEST_F(ControlSocketTest, ASilentPeerIsLeftBehind)
{
    // A peer of this user that connects and says nothing holds the server for 2 s at most, so the
    // next client is served and a stop is never held up by it.
    auto server = open(path);
    RawClient silent(path);
    ASSERT_TRUE(silent.connected);
    EXPECT_EQ(ControlClient::call(path, "x", 5000), "got:x");
}

TEST_F(ControlSocketTest, ImpatientClientAndStoppedServer)
{
    auto server = open(path);
    delayMs = 500;
    EXPECT_EQ(messageOf([&] { ControlClient::call(path, "x", 100); }), "the gateway did not answer");

    server->stop();
    EXPECT_FALSE(fs::exists(path)) << "removed at once";
    server->stop();
    try {
        ControlClient::call(path, "x", 1000);
        ADD_FAILURE() << "answered after stop";
    } catch (const ControlError& e) {
        EXPECT_EQ(e, ControlError::noOwner());
        EXPECT_STREQ(e.what(), "no running Velmora gateway answered");
    }
}

} // namespace
} // namespace velmora
