/*
 * Runs AppEnv's command-line parsing, its checks on the developer root and the copying signer, and
 * compares results, error texts and what is left on disk. Most cases go through parseError, which
 * turns a thrown exception into its message, so a table row can expect either "" or an exact
 * error. The fixture points HOME and TMPDIR into a temporary folder before a test body runs,
 * because parsing takes the user's folder and the place for a new developer root from them.
 * Messages are compared whole, so rewording one in the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/bot/http_bdk_client.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "ui/app_env.hpp"
#include "ui/shortcut_file.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The message of a failed parse, or "" when it succeeds.
std::string parseError(Args args, AppEnv* out = nullptr)
{
    // parse expects the program's own path in front, so {"--dev"} is passed on as
    // {"/usr/bin/velmora", "--dev"}. args is a copy, which leaves the caller's list as it was for
    // use in failure messages.
    args.insert(args.begin(), "/usr/bin/velmora");
    try {
        AppEnv env = AppEnv::parse(args);
        // Written only after parse has returned, so on failure the caller's AppEnv keeps the value
        // it had.
        if (out)
            *out = std::move(env);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Every developer run lands in a temporary HOME and TMPDIR, so nothing touches the real ones.
class AppEnvTest : public ::testing::Test {
protected:
    // Both folders have to exist before anything is parsed. XDG_DATA_HOME is unset so that the
    // data folder is the one under HOME at .local/share, which the refusal tests below rely on; a
    // value inherited from the developer's session would move it.
    AppEnvTest()
    {
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "tmp");
        env.set("HOME", (dir / "home").string()).set("TMPDIR", (dir / "tmp").string()).unset("XDG_DATA_HOME");
    }

    fs::path home() const { return dir / "home"; }

    // Declared before env on purpose: members are destroyed in reverse order, so env goes first,
    // while the folder its variables point to is still there.
    test::TempDir dir;
    test::ScopedEnv env;
};

TEST_F(AppEnvTest, NormalRunsAndScanErrors)
{
    const std::string devRule = "--dev-\u2026 options and --bdk-base-url need --dev";
    struct Case {
        Args args;
        std::string error;
        // Called only for a row that expects success; nullptr means that the error text alone is
        // compared.
        std::function<void(const AppEnv&)> check;
    } cases[] = {
        {{}, "",
         [&](const AppEnv& e) {
             EXPECT_FALSE(e.dev);
             EXPECT_FALSE(e.home);
             EXPECT_EQ(e.userHome, home());
             EXPECT_FALSE(e.port);
             EXPECT_FALSE(e.bind);
             EXPECT_EQ(e.bdkBaseURL, HTTPBdkClient::defaultBaseURL);
             EXPECT_FALSE(e.sign);
             EXPECT_FALSE(e.fakeLoginItem);
             EXPECT_EQ(e.seed, DevSeed::Level::none);
             EXPECT_FALSE(e.placement);
             EXPECT_FALSE(e.printPlacement);
             EXPECT_FALSE(e.renderIcon);
             EXPECT_FALSE(e.installTarget);
             // Without --dev-library the answer is nullopt, which differs from the empty list that
             // an empty value gives in the next test.
             EXPECT_EQ(e.library(), std::nullopt);
         }},
        // A value option takes the next word whatever it is: --dev becomes the page.
        {{"--dev-page", "--dev"}, devRule, nullptr},
        {{"--print-placement"}, "", [](const AppEnv& e) { EXPECT_TRUE(e.printPlacement); }},
        {{"--render-icon", "icons"}, "",
         [](const AppEnv& e) { EXPECT_EQ(e.renderIcon, fs::current_path() / "icons"); }},
        {{"--render-icon", "~/x"}, "",
         [](const AppEnv& e) { EXPECT_EQ(e.renderIcon, fs::current_path() / "~/x"); }},
        // An empty path names the working folder, as any relative one does.
        {{"--render-icon", ""}, "", [](const AppEnv& e) { EXPECT_EQ(e.renderIcon, fs::current_path()); }},
        {{"--dev-seed", "none"}, "", [](const AppEnv& e) { EXPECT_FALSE(e.dev); }},
        {{"--DEV", "--other", "x"}, "", [](const AppEnv& e) { EXPECT_FALSE(e.dev); }},
        // The system's "-NS…"/"-Apple…" pairs are skipped whole, a missing second half included.
        {{"-NSDocumentRevisionsDebugMode", "--dev-page"}, "", nullptr},
        {{"-AppleLanguages"}, "", nullptr},
        {{"-AppleLanguages", "(de)", "--dev-lang"}, "--dev-lang needs a value", nullptr},
        {{"--dev-home"}, "--dev-home needs a value", nullptr},
        {{"--dev", "--bdk-base-url"}, "--bdk-base-url needs a value", nullptr},
        {{"--dev-lang", "zh-hans"}, "unknown language zh-hans", nullptr},
        {{"--dev-appearance", "Dark"}, "appearance is system, light or dark", nullptr},
        {{"--dev-app-icon", "auto"}, "app icon is automatic, glow, black or white", nullptr},
        {{"--dev-seed", "Shortcuts"}, "seed is none, key, bot, shortcut, activity or entry", nullptr},
        {{"--dev-placement", "Applications"}, "placement is applications, translocated or elsewhere", nullptr},
        {{"--dev-install", "Mac"}, "install target is mac or iphone", nullptr},
        // The first bad argument wins, before the developer-option rule is looked at.
        {{"--dev-lang", "xx", "--dev-install", "Mac"}, "unknown language xx", nullptr},
        {{"--dev-install", "Mac", "--dev-lang"}, "install target is mac or iphone", nullptr},
        {{"--dev-lang", "de"}, devRule, nullptr},
        {{"--dev-seed", "key"}, devRule, nullptr},
        {{"--bdk-base-url", "http://127.0.0.1:4010"}, devRule, nullptr},
        {{"--dev-scroll-bottom"}, devRule, nullptr},
        {{"--dev-bdk-login"}, devRule, nullptr},
        {{"--dev-legacy"}, devRule, nullptr},
        {{"--dev-click-import"}, devRule, nullptr},
        {{"--dev-library", "A"}, devRule, nullptr},
        {{"--dev-placement", "elsewhere"}, devRule, nullptr},
        {{"--dev-install", "iphone"}, devRule, nullptr},
        {{"--dev-appearance", "dark"}, devRule, nullptr},
        {{"--dev-app-icon", "glow"}, devRule, nullptr},
        {{"--dev-home", "/nonexistent/x"}, devRule, nullptr},
        {{"--dev-home", ""}, devRule, nullptr},
    };
    for (const auto& c : cases) {
        // Used only to name the row when an expectation fails, since many rows share the same
        // error text.
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        // A fresh object for each row, so a value set by one command line cannot satisfy the check
        // of the next.
        AppEnv e;
        EXPECT_EQ(parseError(c.args, &e), c.error) << joined;
        if (c.error.empty() && c.check)
            c.check(e);
    }
    // No normal run or failed scan made a folder.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_FALSE(fs::exists("/nonexistent/x"));
}

// With --dev and no --dev-home, parsing makes a new root under TMPDIR. Inside it, support is the
// path for the app's data and user takes the place of the home folder. Only root and user exist
// after parsing.
TEST_F(AppEnvTest, DeveloperModeSetsUpAnIsolatedRoot)
{
    AppEnv e;
    // The arguments also cover three scanning rules. -NSFoo takes bar with it, so --dev after the
    // pair is still seen; a repeated --dev-page keeps the last value, help; and the library value
    // has empty pieces in the middle and at the end.
    ASSERT_EQ(parseError({"-NSFoo", "bar", "--dev", "--dev-seed", "shortcuts", "--dev-page", "home", "--dev-page",
                          "help", "--dev-library", "A||B|", "--dev-lang", "zh-Hant", "--dev-install", "iphone"},
                         &e),
              "");
    EXPECT_TRUE(e.dev);
    ASSERT_TRUE(e.home);
    const fs::path root = e.home->parent_path();
    EXPECT_EQ(root.parent_path(), dir / "tmp");
    EXPECT_TRUE(std::regex_match(root.filename().string(), std::regex("velmora-dev-[0-9A-F]{8}")));
    EXPECT_EQ(*e.home, root / "support");
    EXPECT_FALSE(fs::exists(*e.home));  // the data folder makes it
    EXPECT_EQ(e.userHome, root / "user");
    // Both folders are closed to other accounts, whatever the umask of the test run would have
    // allowed.
    EXPECT_EQ(FileUtil::mode(root), 0700u);
    EXPECT_EQ(FileUtil::mode(e.userHome), 0700u);
    // A normal run leaves port and bind unset; a developer run fixes both. The same port is among
    // those refused for --bdk-base-url in the next test.
    EXPECT_EQ(e.port, 18787);
    EXPECT_EQ(e.bind, "127.0.0.1");
    // When no --bdk-base-url is given, a developer run gets this address and not the default
    // service that a normal run uses.
    EXPECT_EQ(e.bdkBaseURL, AppEnv::deadEnd);
    EXPECT_TRUE(e.sign);
    EXPECT_TRUE(e.fakeLoginItem);
    EXPECT_EQ(e.placement, AppPlacement::applications);
    EXPECT_EQ(e.seed, DevSeed::Level::shortcuts);
    EXPECT_EQ(e.page, "help");
    EXPECT_EQ(e.uiLang, Lang::zhHant);
    EXPECT_EQ(e.installTarget, InstallTarget::iphone);
    // The value is split at each bar and empty pieces are dropped: "A||B|" gives A, "", B and "",
    // of which A and B remain.
    EXPECT_EQ(e.library(), (std::vector<std::string>{"A", "B"}));

    AppEnv other;
    ASSERT_EQ(parseError({"--dev", "--dev-library", "", "--dev-placement", "elsewhere"}, &other), "");
    // Two runs without --dev-home must not share a root, or one would find the other's data.
    EXPECT_NE(other.home, e.home);
    // An empty value is an answer of its own: a library with nothing in it, not an unset one.
    EXPECT_EQ(other.library(), std::vector<std::string>{});
    EXPECT_EQ(other.placement, AppPlacement::elsewhere);
}

TEST_F(AppEnvTest, DeveloperBotServiceAddress)
{
    const std::string refusal =
        "in dev mode --bdk-base-url must be a loopback http URL with its own port (the fake Vare Zid)";
    struct Case {
        std::string url;
        bool allowed;
    } cases[] = {
        {"http://localhost:4010", true},
        {"http://127.0.0.1:4010/v0/grokbot/sessions", true},
        {"http://[::1]:4010", true},
        {"http://127.0.0.1:8787", false},
        {"http://127.0.0.1:8788", false},
        {"http://127.0.0.1:18787", false},
        {"http://127.0.0.1/x", false},
        {"http://127.0.0.1:/x", false},
        {"https://127.0.0.1:4010", false},
        {std::string(HTTPBdkClient::defaultBaseURL), false},
        {"http://u@127.0.0.1:4010", false},
        {"http://u:p@127.0.0.1:4010", false},
        {"http://127.0.0.1:4010?q=1", false},
        {"http://127.0.0.1:4010#f", false},
        {"http://10.0.0.2:4010", false},
    };
    for (const auto& c : cases) {
        AppEnv e;
        // The rows share one root, so those after the first parse over a folder that already
        // exists.
        EXPECT_EQ(parseError({"--dev", "--dev-home", (dir / "root").string(), "--bdk-base-url", c.url}, &e),
                  c.allowed ? "" : refusal)
            << c.url;
        // An accepted address is kept exactly as typed, path included.
        if (c.allowed)
            EXPECT_EQ(e.bdkBaseURL, c.url);
    }
}

TEST_F(AppEnvTest, DeveloperHomeIsCheckedBeforeAnythingIsWritten)
{
    const std::string realFolder = "--dev-home must not be a real Velmora folder or contain one";
    const fs::path dataFolder = home() / ".local/share/Velmora";
    // The requested root lies inside the data folder, so creating it first and refusing it later
    // would already have made that folder. The check on dataFolder below proves the order.
    EXPECT_EQ(parseError({"--dev", "--dev-home", (dataFolder / "dev").string()}), realFolder);
    EXPECT_FALSE(fs::exists(dataFolder));
    // "~" is the home folder itself, refused because it contains the protected folders.
    EXPECT_EQ(parseError({"--dev", "--dev-home", "~"}), realFolder);
    EXPECT_FALSE(fs::exists(home() / "user"));

    fs::create_directories(dir / "linked");
    // The link dangles, because its target is never created. If parsing followed it to write the
    // fixtures, the target would appear, and the check after the refusal would find it.
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked" / "user");
    EXPECT_EQ(parseError({"--dev", "--dev-home", (dir / "linked").string(), "--dev-legacy"}),
              "--dev-home/user must not be a link");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));

    // "~" expands to the home folder; the root is made private and reused by a later run.
    AppEnv e;
    ASSERT_EQ(parseError({"--dev", "--dev-home", "~/devroot"}, &e), "");
    EXPECT_EQ(e.userHome, home() / "devroot" / "user");
    EXPECT_EQ(FileUtil::mode(home() / "devroot"), 0700u);
    AppEnv again;
    ASSERT_EQ(parseError({"--dev", "--dev-home", (home() / "devroot").string()}, &again), "");
    // Equal homes show that "~/devroot" and its absolute spelling lead to the same root.
    EXPECT_EQ(again.home, e.home);
}

TEST_F(AppEnvTest, DeveloperHomeOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    const fs::path root = dir / "theirs";
    fs::create_directory(root);
    // This part runs as user 0, so any other owner makes the folder foreign; 65534 need not be a
    // real account.
    ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
    EXPECT_EQ(parseError({"--dev", "--dev-home", root.string()}), "--dev-home must belong to the current user");
    EXPECT_FALSE(fs::exists(root / "user"));

    // A link in the root's place that someone else owns could be pointed elsewhere later, even
    // when it leads to a folder of ours today.
    const fs::path mine = dir / "mine";
    fs::create_directory(mine);
    fs::create_directory_symlink(mine, dir / "their-link");
    // lchown changes the owner of the link itself. chown would follow the link and give away mine,
    // and the case would no longer test a foreign link to a folder of our own.
    ASSERT_EQ(::lchown((dir / "their-link").c_str(), 65534, 65534), 0);
    EXPECT_EQ(parseError({"--dev", "--dev-home", (dir / "their-link").string()}),
              "--dev-home must belong to the current user");
    EXPECT_FALSE(fs::exists(mine / "user"));
    // A link of our own to our own folder is fine.
    fs::create_directory_symlink(mine, dir / "my-link");
    EXPECT_EQ(parseError({"--dev", "--dev-home", (dir / "my-link").string()}), "");
    EXPECT_TRUE(fs::is_directory(mine / "user"));
}

TEST_F(AppEnvTest, DeveloperFixtures)
{
    // Written only when asked for: a plain developer run starts with no bot-service login.
    const struct {
        const char* root;
        Args extra;
        LoginStatus login;
        bool legacy;
    } cases[] = {
        {"asked", {"--dev-bdk-login", "--dev-legacy"}, LoginStatus::usable, true},
        {"plain", {}, LoginStatus::none, false},
    };
    // Each row has its own root, so the fixtures written for "asked" cannot show up in "plain".
    for (const auto& c : cases) {
        AppEnv e;
        Args args{"--dev", "--dev-home", (dir / c.root).string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(parseError(args, &e), "") << c.root;
        EXPECT_EQ(Credentials(fs::path(), e.userHome).loginStatus(), c.login) << c.root;
        // One flag stands for all four files: they are expected together or not at all.
        for (const char* name : {"config.json", "state.json", "tokens.json", "secrets.json"})
            EXPECT_EQ(fs::exists(e.userHome / ".velmora" / name), c.legacy) << c.root << " " << name;
    }
}

// Calls the check directly, so paths can be tried without creating a root. A root is refused when
// it is a protected folder, lies inside one or contains one: .local holds .local/share/Velmora,
// and "/" holds everything. Comparison must go by whole path components, since .velmora-dev is
// allowed although it starts with the same characters as .velmora.
TEST_F(AppEnvTest, CheckDevRoot)
{
    const fs::path h = home();
    fs::create_directories(h / ".velmora");
    // The row using this link names a dev folder that does not exist, so the check has to resolve
    // the part of the path that does.
    fs::create_directory_symlink(h / ".velmora", dir / "to-legacy");
    const std::string realFolder = "--dev-home must not be a real Velmora folder or contain one";
    struct Case {
        fs::path root;
        std::string error;
    } cases[] = {
        {h, realFolder},
        {h / ".velmora", realFolder},
        {h / ".velmora/x", realFolder},
        {h / ".local/share/Velmora", realFolder},
        {h / ".local/share/Velmora/sub/", realFolder},
        {h / ".local", realFolder},
        {h / "a/../.velmora", realFolder},
        {dir / "to-legacy" / "dev", realFolder},  // through a link into the real folder
        {"/", realFolder},
        {h / ".velmora-dev", ""},
        {h / "dev", ""},
        {dir / "elsewhere", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        try {
            AppEnv::checkDevRoot(c.root, h);
        } catch (const AppEnv::UsageError& e) {
            // Only UsageError is caught; any other exception type escapes and fails the test.
            error = e.description();
        }
        EXPECT_EQ(error, c.error) << c.root;
    }

    // A data folder moved by XDG_DATA_HOME is the one protected.
    env.set("XDG_DATA_HOME", (dir / "xdg").string());
    // The variable has to be looked up on each call, since the table above ran in the same process
    // without it.
    EXPECT_THROW(AppEnv::checkDevRoot(dir / "xdg" / "Velmora" / "dev", h), AppEnv::UsageError);

    for (const char* name : {"support", "user", "user/.velmora"}) {
        // Gives each name a root of its own: links-s7, links-u4 and links-u13. The length is
        // needed because two of the names start with u.
        const fs::path root = dir / (std::string("links-") + name[0] + std::to_string(std::string(name).size()));
        // Makes the real parent first; for user/.velmora that is a genuine user folder, so only
        // the last component is a link.
        fs::create_directories((root / name).parent_path());
        fs::create_directory_symlink(dir.path(), root / name);
        try {
            AppEnv::checkDevRoot(root, h);
            // Reached only when no exception came, which would otherwise pass unnoticed.
            ADD_FAILURE() << name;
        } catch (const AppEnv::UsageError& e) {
            EXPECT_EQ(e.description(), std::string("--dev-home/") + name + " must not be a link");
        }
    }
}

TEST(AppEnvTypes, RawValues)
{
    // Spellings are matched case by case; a near miss gives nullopt and no fallback value.
    EXPECT_EQ(installTargetFrom("iphone"), InstallTarget::iphone);
    EXPECT_EQ(installTargetFrom("Mac"), std::nullopt);
    EXPECT_EQ(appearanceFrom("dark"), Appearance::dark);
    EXPECT_EQ(appearanceFrom("System"), std::nullopt);
    EXPECT_EQ(DevSeed::levelFrom("shortcuts"), DevSeed::Level::shortcuts);
    EXPECT_EQ(DevSeed::levelFrom("Shortcuts"), std::nullopt);
    // The levels have an order, so code may compare them with less-than; reordering the
    // enumerators can break this.
    EXPECT_LT(DevSeed::Level::activity, DevSeed::Level::entry);
}

// The developer signer's file passes for signed (the maker insists on it) and keeps the document
// readable after the mark.
TEST(AppEnvTypes, CopyingSignerWritesTheSignedMarkBeforeTheDocument)
{
    test::TempDir dir;
    FileUtil::writePrivateFile(dir / "in.unsigned.shortcut", "<plist>token</plist>");
    // The old content is 36 characters and the new one 24, so a write that did not truncate would
    // leave 12 old characters at the end.
    FileUtil::writePrivateFile(dir / "out.shortcut", "old, longer content than the new one");
    AppEnv::copyingSigner(dir / "in.unsigned.shortcut", dir / "out.shortcut");
    EXPECT_EQ(FileUtil::readIfExists(dir / "out.shortcut"), "AEA1<plist>token</plist>");
    EXPECT_TRUE(ShortcutFile::isSigned(dir / "out.shortcut"));
    EXPECT_EQ(FileUtil::mode(dir / "out.shortcut"), 0600u);
    EXPECT_THROW(AppEnv::copyingSigner(dir / "missing", dir / "out.shortcut"), FileUtil::FileError);
}

} // namespace
} // namespace velmora
