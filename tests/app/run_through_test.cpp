// The whole application at once: the real program offscreen on a fresh data folder, with the
// fake bot service, from the first start to a question answered through the gateway with a new
// Shortcut's token, its row shown, and a quit through the tray that leaves nothing behind.
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/store/file_lock.hpp"
#include "support/child_program.hpp"
#include "run_through.hpp"
#include "support/elapsed.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Reply {
    long status = 0;
    std::string body;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

Reply http(const std::string& url, const std::vector<std::string>& headers = {}, const std::string* body = nullptr)
{
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& h : headers)
        list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 40000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    if (body)
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body->c_str());
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}

// The path of a link, asked of the gateway on loopback (the link names this computer's host).
std::string pathOf(const std::string& url)
{
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

TEST(RunThrough, FromTheFirstStartToAnAnsweredQuestionAndAQuitThroughTheTray)
{
    test::TempDir dir;
    test::FakeBdk bdk;
    bdk.setAnswer(test::FakeBdk::Answer{.afterMs = 50});
    const fs::path root = dir / "root";
    const fs::path support = root / "support";
    test::Program app({"/proc/self/exe", test::RunThrough::childFlag, "--dev", "--dev-home", root.string(),
                       "--bdk-base-url", bdk.baseURL()},
                      dir / "home");
    // Each step as the program reports it; a failure ends the run at once.
    const auto next = [&](const std::string& step) -> std::optional<std::string> {
        for (;;) {
            const auto line = app.line(40s);
            if (!line) {
                ADD_FAILURE() << "no \"" << step << "\": " << app.errors();
                return std::nullopt;
            }
            if (line->starts_with("fail ")) {
                ADD_FAILURE() << *line << "\n" << app.errors();
                return std::nullopt;
            }
            if (line->starts_with(step))
                return line->substr(step.size());
        }
    };
    for (const char* step : {"started", "key-saved", "bot-added", "key-accepted", "shortcut-made"})
        ASSERT_TRUE(next(step)) << step;
    const auto ready = next("ready ");
    ASSERT_TRUE(ready);
    std::istringstream fields(*ready);
    std::string port, token, bot, link;
    fields >> port >> token >> bot >> link;
    const std::string base = "http://127.0.0.1:" + port;

    // The phone fetches the Shortcut once through its link.
    const Reply file = http(base + pathOf(link));
    EXPECT_EQ(file.status, 200) << link;
    EXPECT_FALSE(file.body.empty());

    // Siri asks with the Shortcut's token.
    const std::string question = nlohmann::json{{"bot", bot}, {"text", test::RunThrough::question}}.dump();
    const Reply answer = http(base + "/v1/ask", {"Content-Type: application/json", "X-Velmora-Token: " + token}, &question);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_FALSE(answer.body.empty());

    EXPECT_TRUE(next("row-shown"));
    EXPECT_EQ(app.wait(90s), 0) << app.errors();
    EXPECT_FALSE(OwnerLock::isHeld(support / "gateway.lock"));
    EXPECT_FALSE(fs::exists(support / "control.sock"));
    for (const auto& entry : fs::directory_iterator(dir / "home" / "run"))
        ADD_FAILURE() << "left behind: " << entry.path();
}

} // namespace
} // namespace velmora
