/*
 * Runs Reset on a temporary data folder and checks what it replaces, what it deletes and what it
 * leaves. The fixture fills the folder with both removable and lasting files, runs the reset to
 * its end, and turns an exception into a message and a running flag. Refused resets are judged by
 * comparing store bytes and looking for files that a completed reset would have deleted. Where a
 * lock has to be in foreign hands, a second process holds it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "core/housekeeping/reset.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/token_record.hpp"
#include "support/second_process.hpp"
#include "housekeeping_fixture.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::slurp;
using test::spit;

// The exact bytes of an empty store: two-space indent and a final newline. Comparing text rather
// than parsed JSON also catches a change of format.
const std::string emptyConfig = "{\n  \"bots\": {},\n  \"settings\": {}\n}\n";
const std::string emptyState = "{\n  \"cursors\": {}\n}\n";
const std::string emptyTokens = "{\n  \"tokens\": []\n}\n";

struct ResetFixture {
    // Declared before home, which is built from its path, and so destroyed after it.
    test::TempDir tmp;
    Home home{tmp / "data"};

    Reset::Report reset(bool removeKey = false) { return test::run(Reset::run(home, removeKey, tmp.path())); }

    // Gives the error text and whether a running gateway was the cause. That flag exists on
    // ResetError alone, so other exceptions report false. An unexpected success returns "(no
    // error)", which fails the comparison with a readable text.
    std::pair<std::string, bool> refusal()
    {
        try {
            reset();
        } catch (const Reset::ResetError& e) {
            return {e.what(), e.running()};
        } catch (const std::exception& e) {
            return {e.what(), false};
        }
        return {"(no error)", false};
    }

    // Lists one level only, folders included. A set makes the result independent of the order in
    // which the directory is read.
    std::set<std::string> names(const fs::path& dir) const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.insert(e.path().filename().string());
        return out;
    }

    // Two bots, three token records (one retired), a cursor, and every kind of file a reset removes or keeps.
    void fill() const
    {
        // Comes first, because the files below go into folders that are not all created here.
        home.prepare();
        FileUtil::writeJSON(home.config(), json{{"bots",
                                                 {{"alpha", {{"name", "A"}, {"sessionId", "1"}}},
                                                  {"beta", {{"name", "B"}, {"sessionId", "2"}}}}},
                                                {"settings", {{"uiLang", "de"}}}});
        FileUtil::writeJSON(home.state(),
                            json{{"cursors", {{"alpha", {{"cursor", "1"}, {"maxSeq", "1"}, {"syncedAt", 1}}}}}});
        TokenFile tokens;
        // One record per state. A reset counts retired and pending tokens as well, hence the 3 in
        // the expected report.
        for (const auto& [id, state] : {std::pair{"aaaaaaaaaaaa", TokenState::active},
                                        std::pair{"bbbbbbbbbbbb", TokenState::pending},
                                        std::pair{"cccccccccccc", TokenState::retired}}) {
            TokenRecord r;
            r.id = id;
            r.hash = std::string(64, 'f');
            r.state = state;
            r.bots = {{"alpha", "1"}};
            tokens.tokens.push_back(r);
        }
        FileUtil::writeJSON(home.tokens(), tokens);
        spit(home.logs() / "velmora.jsonl", "{}\n");
        spit(home.logs() / "velmora.1.jsonl", "{}\n");
        spit(home.logs() / "velmora.jsonl.lock", "");
        // A folder among the log files, so that clearing Logs is tested on more than plain files.
        fs::create_directories(home.logs() / "old");
        fs::create_directories(home.shortcuts() / "aaaaaaaaaaaa");
        spit(home.shortcuts() / "aaaaaaaaaaaa" / "Ask.shortcut", "x");
        // A file where a folder per token is usual; it has to go as well.
        spit(home.shortcuts() / "stray.txt", "x");
        fs::create_directories(home.activity());
        for (const auto& file : home.activityFiles())
            spit(file, "db");
        spit(home.activity() / "CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n");
        for (const fs::path& file : {home.lab(), home.usage(), home.appPreferences()})
            spit(file, "{}");
        spit(home.apiKey(), "sk-1\n");
        spit(home.root() / "config.json.lock", "");
        spit(home.root() / "control.sock", "");
    }
};

TEST(Reset, FreshFolder)
{
    ResetFixture f;
    // Removal of the key was asked for, but there is none. The third field tells what was removed,
    // not what was requested, so it stays false.
    EXPECT_EQ(f.reset(true), (Reset::Report{0, 0, false}));
    EXPECT_EQ(slurp(f.home.config()), emptyConfig);
    EXPECT_EQ(slurp(f.home.state()), emptyState);
    EXPECT_EQ(slurp(f.home.tokens()), emptyTokens);
}

TEST(Reset, FullFolder)
{
    ResetFixture f;
    f.fill();
    EXPECT_EQ(f.reset(), (Reset::Report{2, 3, false}));
    EXPECT_EQ(slurp(f.home.config()), emptyConfig);
    EXPECT_EQ(slurp(f.home.state()), emptyState);
    EXPECT_EQ(slurp(f.home.tokens()), emptyTokens);
    // The lock file stays. If it were deleted, one process could hold the old file while another
    // locks a new one of the same name, and both would believe they own the lock.
    EXPECT_EQ(f.names(f.home.logs()), std::set<std::string>{"velmora.jsonl.lock"});
    EXPECT_TRUE(f.names(f.home.shortcuts()).empty());
    EXPECT_EQ(f.names(f.home.activity()), std::set<std::string>{"CACHEDIR.TAG"});
    // What survives in the root: the key (not asked for), lock files and other files.
    EXPECT_EQ(f.names(f.home.root()),
              (std::set<std::string>{"Activity", "Logs", "Shortcuts", "api-key", "config.json", "config.json.lock",
                                     "control.sock", "gateway.lock", "state.json", "state.json.lock", "tokens.json",
                                     "tokens.json.lock"}));
    EXPECT_EQ(slurp(f.home.apiKey()), "sk-1\n");
    // gateway.lock is still in the listing above; what matters is that the reset no longer holds
    // it.
    EXPECT_FALSE(OwnerLock::isHeld(f.home.gatewayLock()));

    // A second reset finds nothing left to count.
    EXPECT_EQ(f.reset(true), (Reset::Report{0, 0, true}));
    EXPECT_FALSE(fs::exists(f.home.apiKey()));
    EXPECT_EQ(f.reset(true), (Reset::Report{0, 0, false}));
}

TEST(Reset, UnreadableStoresCountZeroAndAreReplaced)
{
    ResetFixture f;
    f.home.prepare();
    // Two kinds of damage: text that is not JSON, and valid JSON of the wrong shape. Neither stops
    // the reset; what cannot be read counts as zero.
    spit(f.home.config(), "{not json");
    spit(f.home.tokens(), R"({"tokens": 5})");
    EXPECT_EQ(f.reset(), (Reset::Report{0, 0, false}));
    EXPECT_EQ(slurp(f.home.config()), emptyConfig);
    EXPECT_EQ(slurp(f.home.tokens()), emptyTokens);
}

TEST(Reset, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void(ResetFixture&)> make;
        std::string message; // after the root's path
    };
    // The link is refused although it leads to a real folder, since clearing through it would
    // delete files outside the data folder.
    const std::vector<Case> cases{
        {"Activity as a file", [](auto& f) { spit(f.home.activity(), "x"); }, "Activity in "},
        {"Activity as a link to a folder",
         [](auto& f) {
             fs::create_directories(f.tmp / "elsewhere");
             fs::create_directory_symlink(f.tmp / "elsewhere", f.home.activity());
         },
         "Activity in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFixture f;
        f.fill();
        // fill() has made a proper Activity folder, which must go before the case can put
        // something else in its place.
        fs::remove_all(f.home.activity());
        c.make(f);
        const std::string config = slurp(f.home.config());
        const auto [message, running] = f.refusal();
        EXPECT_EQ(message, c.message + f.home.root().string() + " is not a plain folder; nothing was reset");
        EXPECT_FALSE(running);
        EXPECT_EQ(slurp(f.home.config()), config);
        // A completed reset deletes this file, so finding it shows that no deletion had begun.
        EXPECT_TRUE(fs::exists(f.home.lab()));
    }

    // A file in place of Logs fails earlier, while the folders are being prepared, and so gives
    // the system error instead of the plain-folder message.
    ResetFixture g;
    g.home.prepare();
    fs::remove_all(g.home.logs());
    spit(g.home.logs(), "x");
    EXPECT_EQ(g.refusal().first, "cannot create Logs (errno " + std::to_string(EEXIST) + ")");
}

TEST(Reset, RefusedWhileAGatewayOwnsTheFolder)
{
    ResetFixture f;
    f.fill();
    const std::string config = slurp(f.home.config());
    const auto gateway = test::runningGateway(f.home.gatewayLock());
    // Waits until the other process really has the lock; without this the reset could get there
    // first.
    ASSERT_TRUE(gateway->ready());

    const auto [message, running] = f.refusal();
    EXPECT_EQ(message, "Velmora is running for " + f.home.root().string() +
                           "; quit it first, or use Settings \u203a Reset everything in the app");
    // True for this refusal, so a caller can tell a running gateway from other errors without
    // reading the text.
    EXPECT_TRUE(running);
    EXPECT_EQ(slurp(f.home.config()), config);
    EXPECT_TRUE(fs::exists(f.home.logs() / "velmora.jsonl"));

    EXPECT_TRUE(gateway->finish());
    // The full counts show that the refused attempt had removed no bot or token.
    EXPECT_EQ(f.reset(), (Reset::Report{2, 3, false}));
}

TEST(Reset, StoreLockHeldTooLong)
{
    ResetFixture f;
    f.fill();
    const std::string tokens = slurp(f.home.tokens());
    const fs::path tokenFile = f.home.tokens();
    // Shared so that the lock outlives the callback that takes it; a local one would be released
    // as soon as the callback returned.
    auto held = std::make_shared<FileLock>();
    test::SecondProcess writer([held, tokenFile] {
        *held = test::run(FileLock::acquire(tokenFile, 0));
        return held->held();
    });
    ASSERT_TRUE(writer.ready());

    // The config and state locks are free, so the failure comes at the tokens lock, and the file
    // it guards must be unchanged.
    EXPECT_EQ(f.refusal().first, "timed out waiting for tokens.json.lock");
    EXPECT_EQ(slurp(f.home.tokens()), tokens);
    EXPECT_TRUE(fs::exists(f.home.lab()));
    // Everything it took is free again.
    EXPECT_FALSE(OwnerLock::isHeld(f.home.gatewayLock()));
    // A wait of 0 leaves no time for a late release, so this passes only if the lock is already
    // free.
    EXPECT_NO_THROW(test::run(FileLock::acquire(f.home.config(), 0)));
    EXPECT_NO_THROW(test::run(FileLock::acquire(f.home.state(), 0)));
}

} // namespace
} // namespace velmora
