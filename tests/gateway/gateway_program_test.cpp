// The velmora-gateway program end to end: a question asked with curl, answered by the fake bot
// service, seen through the control socket; bad arguments; an orderly stop on SIGTERM.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/shortcut/process.hpp"
#include "core/store/file_lock.hpp"
#include "gateway/control_client.hpp"
#include "gateway_fixture.hpp"
#include "support/child_program.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// The program as a child in its own home, with its standard output and error read through pipes.
test::Program gateway(std::vector<std::string> args, const fs::path& home)
{
    // args is a copy, so putting the program path in front leaves the caller's list unchanged,
    // which the const cases of the next test depend on.
    args.insert(args.begin(), VELMORA_GATEWAY_PROGRAM);
    return test::Program(std::move(args), home);
}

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
        auto program = gateway(args, dir.path());
        EXPECT_EQ(program.wait(), 2) << args[0];
        const std::string errors = program.errors();
        EXPECT_EQ(errors.rfind("velmora-gateway: ", 0), 0u) << errors;
        // The first line break must be the last character, so the message is exactly one line. For
        // empty output both sides would be npos and agree, and it is the prefix check before this
        // one that catches that case.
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

    // Port 0 lets the system choose a free port, so the test learns the real one from the
    // program's first output line.
    auto program = gateway({"--data", home.root().string(), "--port", "0", "--bind", "127.0.0.1", "--bdk-base-url",
                            fake.baseURL()},
                           dir.path());
    const std::string listening = program.line().value_or("");
    ASSERT_EQ(listening.rfind("listening on 127.0.0.1:", 0), 0u) << listening << program.errors();
    const std::string url = "http://127.0.0.1:" + listening.substr(23) + "/v1/ask";

    // Without an option to fail on HTTP errors, curl exits with 0 for an error answer too. Status
    // 0 therefore only shows that the transfer worked, and the output has to be checked as well.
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

    // The signal comes after the control calls because they need the running program and its
    // socket.
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0) << program.errors();
    EXPECT_FALSE(fs::exists(home.controlSocket()));
    // Taking the lock here succeeds only if the stopped program has let go of it.
    EXPECT_TRUE(OwnerLock::tryAcquire(home.gatewayLock()).has_value());
    EXPECT_EQ(program.errors(), "");
}

TEST(GatewayProgram, AFolderInUseIsReportedAndEndsTheProgram)
{
    test::TempDir dir;
    const Home home(dir / "data");
    home.prepare();
    // The test process itself is the other owner, and the lock has to stay in this variable until
    // the child has ended.
    auto held = OwnerLock::tryAcquire(home.gatewayLock());
    ASSERT_TRUE(held);
    auto program = gateway({"--data", home.root().string(), "--port", "0", "--bind", "127.0.0.1"}, dir.path());
    // A folder in use ends with 1, while refused arguments end with 2.
    EXPECT_EQ(program.wait(), 1);
    EXPECT_EQ(program.errors(),
              "velmora-gateway: Velmora is already running for this folder (another process owns gateway.lock).\n");
}

} // namespace
} // namespace velmora
