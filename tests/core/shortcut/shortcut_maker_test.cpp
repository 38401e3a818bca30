/*
 * Drives ShortcutMaker::make from request to delivered file in a temporary folder, then compares
 * the file, its mode and the token records read back from disk. The order these tests pin down is:
 * refuse a bad request, issue a pending token, write the unsigned document that carries it, run
 * the sign hook if there is one, test the token again, deliver. A failure before the token leaves
 * no record and no folder; one after it must leave a token that can no longer be used. The last
 * test covers localHostName apart from all this, with the tool and the host name passed in as
 * callables.
 */
#include "core/shortcut/shortcut_maker.hpp"

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/shortcut/signer.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_test_util.hpp"
#include "fake_shortcuts.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::bot;
using test::messageOf;
using test::run;
using test::slurp;
using test::spit;

// Tests compare whole messages, so these texts must match the maker's word for word.
constexpr std::string_view revoked = "the Shortcut's token was revoked while it was being built; nothing was kept";
constexpr std::string_view notSigned = "signing produced no signed Shortcut file; nothing was kept";

unsigned modeOf(const fs::path& p)
{
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a plain
    // private file gives exactly 0600. A path that cannot be examined gives 0, which fails every
    // mode comparison here instead of stopping the test.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::size_t count(const std::string& text, std::string_view what)
{
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches would count too; the
    // tag counted here cannot overlap itself.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The token a written document sends, found after its header key.
std::string tokenIn(const std::string& xml)
{
    const auto header = xml.find("<string>X-Velmora-Token</string>");
    // Two searches in a row: the first WFValue key after the header's name, then the first string
    // element after that key. Searching for the string element straight from the header would find
    // the header's own.
    const auto at = xml.find("<string>", xml.find("<key>WFValue</key>", header));
    const auto end = xml.find("</string>", at);
    // 8 is the length of the opening string tag, so the text starts at at + 8 and its length is
    // end - at - 8.
    return xml.substr(at + 8, end - at - 8);
}

// Keys and ids both differ from bot to bot: bots(2) gives bot0 with id 100 and bot1 with id 101.
// bots(0) is the empty list that the refusal test needs.
std::vector<Bot> bots(int n)
{
    std::vector<Bot> out;
    for (int i = 0; i < n; ++i)
        out.push_back(bot("bot" + std::to_string(i), std::to_string(100 + i)));
    return out;
}

// Writes the signed file the way the tool would, "AEA1" and the input, with a loose mode.
asio::awaitable<void> fakeSign(fs::path in, fs::path out)
{
    // The input stays in front of the reader after the AEA1 mark, so a test can tell that the
    // signed file came from the written document. The 0644 mode set next means a later 0600 can
    // only come from the code that runs after the hook.
    spit(out, "AEA1" + slurp(in));
    ::chmod(out.c_str(), 0644);
    co_return;
}

class ShortcutMakerTest : public ::testing::Test {
protected:
    // Declaration order matters: both paths are built from dir, and the store is built from both
    // paths.
    test::TempDir dir;
    fs::path tokenFile = dir / "tokens.json";
    fs::path shortcuts = dir / "Shortcuts";
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>(tokenFile, shortcuts);

    ShortcutMaker::Request request(ShortcutKind kind, std::vector<Bot> forBots = {bot("ada", "1", "Ada")})
    {
        ShortcutMaker::Request r;
        r.tokens = tokens;
        r.bots = std::move(forBots);
        r.profile = Profile::make("Ada", "en-US", "en", std::nullopt, std::nullopt, {});
        r.baseUrl = "http://Mac.local:8787/";
        r.kind = kind;
        return r;
    }
    // Reads the file and not the store object, so the tests see what was really saved.
    std::vector<TokenRecord> records() const { return test::onDisk(tokenFile); }
    TokenRecord only() const
    {
        const auto stored = records();
        // EXPECT does not end the function, so the return below handles an empty list itself;
        // calling front() on it would be undefined.
        EXPECT_EQ(stored.size(), 1u);
        return stored.empty() ? TokenRecord{} : stored.front();
    }
};

TEST_F(ShortcutMakerTest, WithoutSigningTheUnsignedFileIsDelivered)
{
    const MadeShortcut made = run(ShortcutMaker::make(request(ShortcutKind::ask)));
    EXPECT_EQ(made.name, "Vare Zid");
    EXPECT_FALSE(made.isSigned);
    EXPECT_EQ(made.file, shortcuts / made.tokenId / "Vare Zid.unsigned.shortcut");
    EXPECT_EQ(modeOf(made.file), 0600u);
    // The folder named after the token is private as well as the file, because the document inside
    // holds the token in plain text.
    EXPECT_EQ(modeOf(made.file.parent_path()), 0700u);

    const std::string xml = slurp(made.file);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_NE(xml.find("<string>http://mac.local:8787/v1/ask</string>"), std::string::npos);
    EXPECT_NE(xml.find("<string>What would you like to ask Vare Zid?</string>"), std::string::npos);
    const TokenRecord r = only();
    EXPECT_EQ(r.id, made.tokenId);
    // The record is matched through a hash, so the plain token is taken out of the XML and hashed
    // here.
    EXPECT_EQ(r.hash, TokenStore::sha256Hex(tokenIn(xml))); // the document carries the issued token
    EXPECT_EQ(r.state, TokenState::pending);
    EXPECT_EQ(r.label, "Vare Zid");
    EXPECT_EQ(r.bots, (std::vector<BotGrant>{{"ada", "1"}}));
    EXPECT_EQ(r.siriLang, "en-US");
    EXPECT_EQ(r.kind, std::nullopt);
    EXPECT_EQ(r.mode, ShortcutMode::single);

    // A replacement retires the never-used Shortcut it replaces; its own label may repeat.
    auto again = request(ShortcutKind::ask);
    again.replaces = made.tokenId;
    const MadeShortcut second = run(ShortcutMaker::make(std::move(again)));
    const auto after = records();
    ASSERT_EQ(after.size(), 2u);
    // Records stay in order of issue: index 0 is the first Shortcut, index 1 its replacement. The
    // old record is retired, not removed, which is why two are expected.
    EXPECT_EQ(after[0].state, TokenState::retired);
    EXPECT_EQ(after[1].id, second.tokenId);
    EXPECT_EQ(after[1].state, TokenState::pending);
}

TEST_F(ShortcutMakerTest, EachKindGetsItsTokenNameAndDocument)
{
    // A row sets either a token kind or a mode, not both: probe and lab have a kind, the three
    // that use /v1/ask have a mode. Conversation and entry share name, action count and endpoint,
    // so the mode and the number of bots tell them apart. The entry row uses 9 bots, the highest
    // number allowed.
    const struct {
        ShortcutKind kind;
        int bots;
        std::optional<TokenKind> tokenKind;
        std::optional<ShortcutMode> mode;
        std::string name;
        std::size_t actions;
        std::string endpoint;
    } cases[] = {
        {ShortcutKind::ask, 1, std::nullopt, ShortcutMode::single, "Vare Zid", 3, "/v1/ask"},
        {ShortcutKind::conversation, 1, std::nullopt, ShortcutMode::conversation, "Vare Zid", 39, "/v1/ask"},
        {ShortcutKind::entry, 9, std::nullopt, ShortcutMode::entry, "Vare Zid", 39, "/v1/ask"},
        {ShortcutKind::probe, 1, TokenKind::probe, std::nullopt, "Velmora Wait Test", 2, "/v1/probe-wait"},
        {ShortcutKind::lab, 1, TokenKind::lab, std::nullopt, "Velmora Lab", 39, "/v1/lab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.actions));
        // A new folder and store for each row, so exactly one record is expected and a name
        // repeated between rows cannot clash.
        test::TempDir home;
        tokens = std::make_shared<TokenStore>(home / "tokens.json", home / "Shortcuts");
        const MadeShortcut made = run(ShortcutMaker::make(request(c.kind, bots(c.bots))));
        EXPECT_EQ(made.name, c.name);
        const std::string xml = slurp(made.file);
        EXPECT_EQ(count(xml, "<key>WFWorkflowActionIdentifier</key>"), c.actions);
        EXPECT_NE(xml.find("<string>http://mac.local:8787" + c.endpoint + "</string>"), std::string::npos);
        const auto stored = test::onDisk(home / "tokens.json");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].kind, c.tokenKind);
        EXPECT_EQ(stored[0].mode, c.mode);
        EXPECT_EQ(stored[0].label, c.name);
        EXPECT_EQ(stored[0].bots.size(), static_cast<std::size_t>(c.bots));
    }
}

TEST_F(ShortcutMakerTest, RefusalsComeBeforeAnyToken)
{
    // Two blocking problems: the name is unsafe and in use.
    const ShortcutProfile blocked = Profile::make("Ada", "en-US", "en", "a:b", std::nullopt, {"A:B"});
    // The profile has three problems, but only the last two belong in the refusal, joined by a
    // space; the first does not block.
    const std::string blockedMessage = blocked.problems[1].message + " " + blocked.problems[2].message;
    ASSERT_EQ(blocked.problems.size(), 3u);

    const struct {
        ShortcutKind kind;
        std::string baseUrl;
        int bots;
        bool twice;
        bool blockedProfile;
        std::string message;
    } cases[] = {
        {ShortcutKind::ask, "ftp://mac.local:8787", 0, false, true,
         "gateway URL must be http(s)://host:port, got \"ftp://mac.local:8787\""},
        {ShortcutKind::lab, "https://", 1, false, false, "gateway URL must be http(s)://host:port, got \"https://\""},
        {ShortcutKind::probe, "mac.local:8787", 1, false, false,
         "gateway URL must be http(s)://host:port, got \"mac.local:8787\""},
        {ShortcutKind::ask, "http://mac.local", 0, false, false, "a Shortcut needs at least one bot"},
        {ShortcutKind::entry, "http://mac.local", 0, false, false, "a Shortcut needs at least one bot"},
        {ShortcutKind::lab, "http://mac.local", 0, false, false, "a Shortcut needs at least one bot"},
        {ShortcutKind::entry, "http://mac.local", 10, false, true, "a Shortcut can answer for at most 9 bots"},
        {ShortcutKind::entry, "http://mac.local", 3, true, false, "a bot is listed twice"},
        {ShortcutKind::ask, "http://mac.local", 2, false, false,
         "this Shortcut is for one bot; use the entry Shortcut for several"},
        {ShortcutKind::conversation, "http://mac.local", 2, false, false,
         "this Shortcut is for one bot; use the entry Shortcut for several"},
        {ShortcutKind::probe, "http://mac.local", 2, false, false,
         "this Shortcut is for one bot; use the entry Shortcut for several"},
        {ShortcutKind::ask, "http://mac.local", 1, false, true, blockedMessage},
        {ShortcutKind::conversation, "http://mac.local", 1, false, true, blockedMessage},
        {ShortcutKind::entry, "http://mac.local", 2, false, true, blockedMessage},
    };
    for (const auto& c : cases) {
        auto forBots = bots(c.bots);
        // Only the key is copied: of three bots the last becomes bot0 with id 102, while the first
        // is bot0 with id 100. The refusal must therefore go by key, even with different ids and
        // another bot in between.
        if (c.twice)
            forBots.back().key = forBots.front().key;
        auto r = request(c.kind, forBots);
        r.baseUrl = c.baseUrl;
        if (c.blockedProfile)
            r.profile = blocked;
        try {
            run(ShortcutMaker::make(std::move(r)));
            ADD_FAILURE() << "made: " << c.message;
        } catch (const ShortcutMaker::MakeError& e) {
            // Only MakeError is caught; an exception of another type leaves the test body and
            // fails the test.
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // All rows share the fixture's store, so one check after the loop catches a token or folder
    // left by any of them.
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(fs::exists(shortcuts));

    // Test Shortcuts do not answer questions, so the name's problems do not stop them.
    for (ShortcutKind kind : {ShortcutKind::probe, ShortcutKind::lab}) {
        auto r = request(kind);
        r.profile = blocked;
        EXPECT_NO_THROW(run(ShortcutMaker::make(std::move(r))));
    }
}

TEST_F(ShortcutMakerTest, SigningDeliversOnlyThePrivateSignedFile)
{
    auto r = request(ShortcutKind::conversation);
    bool unsignedWhileSigning = false;
    // The coroutine reaches its captures through the closure, so the request that owns the hook
    // has to live until signing ends. The flag is set inside the hook because the unsigned file
    // exists only during that time; if the hook is not called, the flag stays false and the test
    // fails.
    r.sign = [&](fs::path in, fs::path out) -> asio::awaitable<void> {
        unsignedWhileSigning = fs::exists(in) && in.filename() == "Vare Zid.unsigned.shortcut" &&
                               out == in.parent_path() / "Vare Zid.shortcut";
        co_await fakeSign(in, out);
    };
    const MadeShortcut made = run(ShortcutMaker::make(std::move(r)));
    EXPECT_TRUE(unsignedWhileSigning);
    EXPECT_TRUE(made.isSigned);
    EXPECT_EQ(made.file, shortcuts / made.tokenId / "Vare Zid.shortcut");
    EXPECT_EQ(modeOf(made.file), 0600u);
    EXPECT_TRUE(slurp(made.file).starts_with("AEA1<?xml"));
    // Lists the whole folder instead of testing for one name, so a leftover of any name shows up,
    // the unsigned input included.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(made.file.parent_path()))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Vare Zid.shortcut"});
    EXPECT_EQ(only().state, TokenState::pending);
}

// What the request says about the Shortcuts it replaces and the account it is for reaches the
// store, signed or not: the replaced never-used one retires; one for another account may repeat a label.
TEST_F(ShortcutMakerTest, ReplacementAndOtherAccountReachTheStore)
{
    const struct {
        const char* what;
        bool sign;
        bool replaces;
        bool otherAccount;
        TokenState first; // the earlier Shortcut's state afterwards
    } cases[] = {
        {"a replacement, unsigned", false, true, false, TokenState::retired},
        {"a replacement, signed", true, true, false, TokenState::retired},
        {"for another account, unsigned", false, false, true, TokenState::pending},
        {"for another account, signed", true, false, true, TokenState::pending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir home;
        tokens = std::make_shared<TokenStore>(home / "tokens.json", home / "Shortcuts");
        // The earlier Shortcut comes from the same store and has the same name, which sets up the
        // repeated label that each row must be allowed to create.
        const MadeShortcut first = run(ShortcutMaker::make(request(ShortcutKind::ask)));
        auto r = request(ShortcutKind::ask);
        if (c.sign)
            r.sign = fakeSign;
        if (c.replaces)
            r.replaces = first.tokenId;
        r.otherAccount = c.otherAccount;
        const MadeShortcut second = run(ShortcutMaker::make(std::move(r)));
        EXPECT_EQ(second.isSigned, c.sign);
        const auto stored = test::onDisk(home / "tokens.json");
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].state, c.first);
        EXPECT_EQ(stored[1].id, second.tokenId);
        EXPECT_EQ(stored[1].label, stored[0].label);
        // The field is optional in the record; an absent value counts as false.
        EXPECT_EQ(stored[1].otherAccount.value_or(false), c.otherAccount);
    }
}

TEST_F(ShortcutMakerTest, FailedSigningLeavesNoFileAndNoUsableToken)
{
    const struct {
        std::string label;
        ShortcutMaker::SignHook hook;
        std::string message;
    } cases[] = {
        {"the hook fails",
         [](fs::path, fs::path) -> asio::awaitable<void> {
             // The co_return below makes this lambda a coroutine, so the exception surfaces when
             // the maker awaits the hook, not when it calls it.
             throw SignError("signing failed after 5 attempts");
             co_return;
         },
         "signing failed after 5 attempts"},
        {"success without a file", [](fs::path, fs::path) -> asio::awaitable<void> { co_return; },
         std::string(notSigned)},
        {"an empty file",
         [](fs::path, fs::path out) -> asio::awaitable<void> {
             spit(out, "");
             co_return;
         },
         std::string(notSigned)},
        {"an unsigned copy",
         [](fs::path in, fs::path out) -> asio::awaitable<void> {
             // The copy exists and is not empty, yet it starts with the XML header instead of
             // AEA1. It is refused by its content, so a check for existence or size would not be
             // enough.
             fs::copy_file(in, out);
             co_return;
         },
         std::string(notSigned)},
        {"revoked by another process meanwhile",
         [this](fs::path in, fs::path out) -> asio::awaitable<void> {
             // A second store object on the same paths plays the other process. It loads the file,
             // revokes the newest record, which is the token now being built, and then signs
             // properly, so the revocation is the only reason left to refuse.
             TokenStore other(tokenFile, shortcuts);
             other.load();
             co_await other.revoke(other.records().back().id);
             co_await fakeSign(in, out);
         },
         std::string(revoked)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = request(ShortcutKind::ask);
        r.sign = c.hook;
        EXPECT_EQ(messageOf([&] { run(ShortcutMaker::make(std::move(r))); }), c.message);
        // The rows share one store and their records pile up, so the current row's token is the
        // last one.
        const auto stored = records();
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.back().state, TokenState::retired);
        EXPECT_FALSE(fs::exists(shortcuts / stored.back().id));
    }
}

// Without a sign hook the test after writing is the only one: a token that expires just as its file is
// written is not handed out.
TEST_F(ShortcutMakerTest, ATokenUnusableOnceWrittenIsNotDelivered)
{
    const double start = 1.7e12;
    const auto written = [this] {
        // The clock may be read before the folder exists. With an error code the iterator then
        // starts at its end and the answer is false; without one it would throw.
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(shortcuts, ignored))
            if (e.path().filename().string().ends_with(".unsigned.shortcut"))
                return true;
        return false;
    };
    // The clock depends on the disk: it stands at start until an unsigned file appears, then jumps
    // one millisecond past the pending lifetime. The token is thus valid when issued and expired
    // at the test after writing.
    tokens = std::make_shared<TokenStore>(tokenFile, shortcuts, [written, start] {
        return written() ? start + TokenStore::pendingTTLms + 1 : start;
    });
    EXPECT_EQ(messageOf([&] { run(ShortcutMaker::make(request(ShortcutKind::ask))); }), revoked);
    const TokenRecord r = only();
    EXPECT_FALSE(fs::exists(shortcuts / r.id));
    // With the folder gone the clock is back at start, where the token would be within its
    // lifetime. It must have been withdrawn, not just have timed out.
    EXPECT_FALSE(tokens->isPendingUsable(r.id));
}

TEST_F(ShortcutMakerTest, WithoutAnArtifactsFolderTheTokenIsRevoked)
{
    // Without the second argument the store has no folder for files. The token is issued first and
    // the missing folder is noticed later, so the record exists and has to end up retired.
    tokens = std::make_shared<TokenStore>(tokenFile);
    try {
        run(ShortcutMaker::make(request(ShortcutKind::ask)));
        ADD_FAILURE();
    } catch (const TokenError& e) {
        EXPECT_STREQ(e.what(), "no artifacts dir");
    }
    EXPECT_EQ(only().state, TokenState::retired);
}

TEST_F(ShortcutMakerTest, LifecycleIssuesForTheBotsAsConfigured)
{
    ConfigData config;
    // The configured bot has id 7. The first request below names the same key with id 6, which
    // counts as a changed bot and is refused before anything is stored; the second names id 7 and
    // gets its token.
    config.bots["ada"] = bot("ada", "7", "Ada").entry();
    FileUtil::writeJSON(dir / "config.json", config);
    const BotLifecycle life(std::make_shared<ConfigStore>(dir / "config.json"),
                            std::make_shared<StateStore>(dir / "state.json"), tokens);

    auto changed = request(ShortcutKind::ask, {bot("ada", "6", "Ada")});
    changed.lifecycle = life;
    EXPECT_EQ(messageOf([&] { run(ShortcutMaker::make(std::move(changed))); }),
              "bot \"ada\" was removed or changed meanwhile; nothing was issued");
    EXPECT_TRUE(records().empty());

    auto current = request(ShortcutKind::ask, {bot("ada", "7", "Ada")});
    current.lifecycle = life;
    run(ShortcutMaker::make(std::move(current)));
    EXPECT_EQ(only().bots, (std::vector<BotGrant>{{"ada", "7"}}));
}

TEST_F(ShortcutMakerTest, SignedThroughTheSignerAndTheTool)
{
    test::FakeShortcuts fake;
    fake.failSigning(1, 1);
    auto r = request(ShortcutKind::entry, bots(2));
    r.sign = [tool = fake.tool().string()](fs::path in, fs::path out) -> asio::awaitable<void> {
        // The last callable finishes at once, so anything that waits on it adds no time to the
        // test.
        co_await Signer::sign(in.string(), out.string(), 5, tool, Signer::runProcess,
                              [](std::int64_t) -> asio::awaitable<void> { co_return; });
    };
    const MadeShortcut made = run(ShortcutMaker::make(std::move(r)));
    EXPECT_TRUE(made.isSigned);
    EXPECT_EQ(modeOf(made.file), 0600u);
    EXPECT_TRUE(slurp(made.file).starts_with("AEA1<?xml"));
    EXPECT_FALSE(fs::exists(made.file.parent_path() / "Vare Zid.unsigned.shortcut"));
    // Two lines mean the tool ran twice, so the first failure was followed by another try. A umask
    // of 0077 takes all group and other rights from files the tool creates, 0666 becoming 0600, so
    // its output is private from the moment it exists.
    EXPECT_EQ(fake.umasks(), "0077\n0077\n");
}

TEST(ShortcutMaker, LocalHostName)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    const auto answering = [&](std::optional<std::string> out) {
        // out is captured by value because the parameter is gone once answering returns; calls is
        // shared by reference so every run is recorded in one list.
        return [&calls, out](const std::string& path, const std::vector<std::string>& args) {
            calls.emplace_back(path, args);
            return out;
        };
    };
    // The tool's answer wins once trimmed, so My-Mac beats other.local. No answer, a blank one, or
    // one with a byte that cannot occur in UTF-8 falls back to the host name. There only a
    // lower-case .local ending is cut: my-mac.local gives my-mac, while my-mac.LOCAL stays whole.
    const struct {
        std::optional<std::string> tool;
        std::string host;
        std::string name;
    } cases[] = {
        {"My-Mac\n", "other.local", "My-Mac"},
        {std::nullopt, "my-mac.local", "my-mac"},
        {std::nullopt, "my-mac.LOCAL", "my-mac.LOCAL"},
        {std::nullopt, "studio", "studio"},
        {" \n", "studio.local", "studio"},
        {"bad\xFF", "studio.local", "studio"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutMaker::localHostName(answering(c.tool), [&] { return c.host; }), c.name) << c.host;
    EXPECT_EQ(calls.front(), (std::pair<std::string, std::vector<std::string>>{"/usr/sbin/scutil",
                                                                              {"--get", "LocalHostName"}}));

    // Here there is no such tool: the system's host name it is.
    char buffer[256] = {};
    // Passing one byte less than the zeroed buffer keeps the final zero, even if the system cuts a
    // long name without ending it.
    ASSERT_EQ(::gethostname(buffer, sizeof buffer - 1), 0);
    std::string expected = buffer;
    if (expected.ends_with(".local"))
        expected.resize(expected.size() - 6);
    // Where the tool exists its answer may differ from the system's host name, so the comparison
    // is made only without it.
    if (!fs::exists(ShortcutMaker::localHostNameTool))
        EXPECT_EQ(ShortcutMaker::localHostName(), expected);
}

} // namespace
} // namespace velmora
