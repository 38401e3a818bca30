// The velmora-gateway program end to end: a question asked with curl, answered by the fake bot
// service, seen through the control socket; bad arguments; an orderly stop on SIGTERM.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/shortcut/process.hpp"
#include "core/store/file_lock.hpp"
#include "gateway/control_client.hpp"
#include "gateway_fixture.hpp"
#include "support/elapsed.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// The program running as a child, with its standard output and error read through pipes.
class Gateway {
public:
    Gateway(const std::vector<std::string>& args, const fs::path& home)
    {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> all{VELMORA_GATEWAY_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its own home, so nothing of the real user's is read.
        std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                     "PATH=/usr/bin:/bin"};
        for (const char* sanitizer : {"ASAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* options = std::getenv(sanitizer))
                env.push_back(std::string(sanitizer) + "=" + options);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (spawned != 0)
            throw std::runtime_error("cannot start the program");
    }
    ~Gateway()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // The first line of standard output, or what came before the program ended or time ran out.
    std::string firstLine(std::chrono::milliseconds limit = 30s)
    {
        std::string line;
        const auto end = test::Clock::now() + limit;
        while (test::Clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char c;
            if (::read(out_, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    std::string errors()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(err_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    void signal(int number) { ::kill(pid_, number); }

    // The exit status, or -1 when it did not end in time.
    int wait(std::chrono::milliseconds limit = 30s)
    {
        const auto end = test::Clock::now() + limit;
        int status = 0;
        while (test::Clock::now() < end) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

TEST(GatewayProgram, BadArgumentsAreRefused)
{
    test::TempDir dir;
    const std::string refusedBase = "the Vare Zid API address must be the service's public address or a loopback test server";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--port", "x"}, ""},
        {{"--port", "70000"}, ""},
        {{"--port"}, ""},
        {{"--bdk-base-url", "https://example.com/v0/grokbot/sessions"}, refusedBase},
        {{"--bdk-base-url", "http://127.0.0.2:9"}, refusedBase},
        {{"--bind", ""}, ""},
        {{"--serve-everything"}, ""},
    };
    for (const auto& [args, sentence] : cases) {
        Gateway program(args, dir.path());
        EXPECT_EQ(program.wait(), 2) << args[0];
        const std::string errors = program.errors();
        EXPECT_EQ(errors.rfind("velmora-gateway: ", 0), 0u) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        if (!sentence.empty())
            EXPECT_EQ(errors, "velmora-gateway: " + sentence + "\n");
    }
}

TEST(GatewayProgram, AnswersAQuestionFromCurlAndStopsInOrder)
{
    test::TempDir dir;
    test::FakeBdk fake;
    test::FakeBdk::Answer answer;
    answer.afterMs = 20;
    fake.setAnswer(answer);
    const Home home(dir / "data");
    const auto seeded = test::seedFolder(home, dir.path(), fake.createSession("Anna"));

    Gateway program({"--data", home.root().string(), "--port", "0", "--bind", "127.0.0.1", "--bdk-base-url",
                     fake.baseURL()},
                    dir.path());
    const std::string listening = program.firstLine();
    ASSERT_EQ(listening.rfind("listening on 127.0.0.1:", 0), 0u) << listening << program.errors();
    const std::string url = "http://127.0.0.1:" + listening.substr(23) + "/v1/ask";

    const auto curl = Process::run("/usr/bin/curl",
                                   {"-sS", "--max-time", "30", "-H", "X-Velmora-Token: " + seeded.token, "-H",
                                    "Content-Type: application/json", "--data",
                                    R"({"bot":"a","text":"What time is it in Lisbon?","v":"1"})", url},
                                   true);
    EXPECT_EQ(curl.status, 0);
    EXPECT_NE(curl.output.find("What time is it in Lisbon"), std::string::npos) << curl.output;

    const auto activity = json::parse(ControlClient::call(home.controlSocket(), R"({"cmd":"activity"})", 5000));
    ASSERT_EQ(activity.at("records").size(), 1u);
    const auto& record = activity.at("records").at(0);
    EXPECT_EQ(record.at("outcome"), "answered");
    EXPECT_EQ(record.at("tokenId"), seeded.tokenId);
    EXPECT_EQ(record.at("botKey"), "a");
    const auto status = json::parse(ControlClient::call(home.controlSocket(), R"({"cmd":"status"})", 5000));
    EXPECT_EQ(status.at("running"), true);
    EXPECT_EQ(status.at("credential"), "saved");
    EXPECT_EQ(status.at("accepted"), "ok");

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0) << program.errors();
    EXPECT_FALSE(fs::exists(home.controlSocket()));
    EXPECT_TRUE(OwnerLock::tryAcquire(home.gatewayLock()).has_value());
    EXPECT_EQ(program.errors(), "");
}

TEST(GatewayProgram, AFolderInUseIsReportedAndEndsTheProgram)
{
    test::TempDir dir;
    const Home home(dir / "data");
    home.prepare();
    auto held = OwnerLock::tryAcquire(home.gatewayLock());
    ASSERT_TRUE(held);
    Gateway program({"--data", home.root().string(), "--port", "0", "--bind", "127.0.0.1"}, dir.path());
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.errors(),
              "velmora-gateway: Velmora is already running for this folder (another process owns gateway.lock).\n");
}

} // namespace
} // namespace velmora
