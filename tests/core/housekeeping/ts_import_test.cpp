/*
 * Runs the import reader against real folders and files in a temporary directory, so modes,
 * owners, links and file types come from the file system itself. Most tests are tables: each row
 * gets a fresh folder, a value or lambda puts one thing into it, and the row ends in a check of
 * the resulting preview or in the exact text of the exception. Cases about another user's files
 * need root and are skipped or run differently without it. The later tests probe for a live
 * gateway, using forked processes for its pid file and a real open port.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>

#include "core/housekeeping/ts_import.hpp"
#include "housekeeping_fixture.hpp"
#include "support/taken_port.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::messageOf;

TEST(TSImportPreview, EmptyFolder)
{
    test::EarlierFolder f;
    // A folder that exists but holds nothing is a valid source, not an error: both lists are
    // empty, both flags false, and the two ports take their defaults. The first port comes from
    // "port" and the second from "setupPort"; each falls back on its own, as the later tests show.
    const TSImport::Preview expected{{}, {}, false, {8787, 8788}, false};
    EXPECT_EQ(TSImport::preview(f.from), expected);
    EXPECT_EQ(TSImport::defaultSource(f.home), f.from);
}

TEST(TSImportPreview, FullFolder)
{
    test::EarlierFolder f;
    // "zeta" is written first but "Alpha" is expected first, because a JSON object keeps its keys
    // in byte order and upper-case letters sort before lower-case ones. The key "Alpha" and its
    // odd session id do not keep the bot out of the listing.
    f.put("config.json", json{{"bots",
                               {{"zeta", {{"name", "Zeta"}, {"sessionId", "2"}}},
                                {"Alpha", {{"name", "Bad key, listed all the same"}, {"sessionId", "x1"}}}}},
                              {"settings", {{"port", 9000}, {"rateLimitPerMin", 3}}},
                              {"extra", true}});
    // Each entry varies one thing. An entry with no id, or with an id that is not text, is dropped
    // without failing the rest, so six entries give four tokens. A label of the wrong type becomes
    // empty, and an unknown state such as "odd" is passed on unchanged.
    f.put("tokens.json",
          json{{"tokens",
                {{{"id", "aaaaaaaaaaaa"}, {"bot", "zeta"}, {"label", "Ask Zeta"}, {"state", "active"}, {"sessionId", "2"}},
                 {{"id", "bbbbbbbbbbbb"}, {"bot", "zeta"}},                           // no label, state, session
                 {{"id", "cccccccccccc"}, {"bot", "zeta"}, {"sessionId", nullptr}},   // null counts as present
                 {{"bot", "zeta"}, {"label", "no id"}},                               // not listed
                 {{"id", 7}, {"bot", "zeta"}},                                        // id not text
                 {{"id", "dddddddddddd"}, {"bot", "zeta"}, {"label", 5}, {"state", "odd"}}}}});
    // The blanks around the key must go: the preview only says that a key is there, while load()
    // at the end has to return exactly "sk-old".
    f.put("secrets.json", json{{"bdkApiKey", "  sk-old \n"}});
    f.put("MOVED", std::string("{\"importing\":true}\n"));

    const auto p = TSImport::preview(f.from);
    ASSERT_EQ(p.bots.size(), 2u);
    EXPECT_EQ(p.bots[0].key, "Alpha");
    EXPECT_EQ(p.bots[1].key, "zeta");
    EXPECT_EQ(p.bots[1].name, "Zeta");
    // The last member is true when the entry has no sessionId at all. That makes it false for the
    // first token, true for the second, and false for the third, whose sessionId is null.
    const std::vector<TSImport::Preview::Token> tokens{
        {"aaaaaaaaaaaa", "Ask Zeta", "zeta", "active", false},
        {"bbbbbbbbbbbb", "", "zeta", "", true},
        {"cccccccccccc", "", "zeta", "", false},
        {"dddddddddddd", "", "zeta", "odd", true},
    };
    EXPECT_EQ(p.tokens, tokens);
    EXPECT_TRUE(p.hasKey);
    // Only "port" is set in the settings, so 9000 replaces 8787 while the setup port keeps its
    // default.
    EXPECT_EQ(p.ports, (std::vector<std::int64_t>{9000, 8788}));
    EXPECT_TRUE(p.moved);
    EXPECT_EQ(TSImport::load(f.from).key, "sk-old");
}

// Content that is wrong but tolerated: the preview must not throw, and the bad part counts as
// absent. FileRefusals holds the opposite cases, and the line between them is fine: "setupPort" as
// text falls back to 8788, while "port" as text refuses the whole file.
TEST(TSImportPreview, LenientContent)
{
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        std::function<void(const TSImport::Preview&)> check;
    };
    // One element that is not an object empties the whole token list, including the good entry
    // beside it. Port numbers are cut, not rounded, so 8790.9 gives 8790. A value such as 1e300
    // has to be caught before the conversion, since casting a double outside the integer's range
    // is undefined in C++.
    const std::vector<Case> cases{
        {"tokens that are not all objects", "tokens.json", R"({"tokens": [{"id": "aaaaaaaaaaaa", "bot": "b"}, 5]})",
         [](const auto& p) { EXPECT_TRUE(p.tokens.empty()); }},
        {"tokens not an array", "tokens.json", R"({"tokens": {"id": "x"}})",
         [](const auto& p) { EXPECT_TRUE(p.tokens.empty()); }},
        {"blank key", "secrets.json", R"({"bdkApiKey": "   "})", [](const auto& p) { EXPECT_FALSE(p.hasKey); }},
        {"key not text", "secrets.json", R"({"bdkApiKey": 12})", [](const auto& p) { EXPECT_FALSE(p.hasKey); }},
        {"settings not an object", "config.json", R"({"settings": null})",
         [](const auto& p) { EXPECT_EQ(p.ports, (std::vector<std::int64_t>{8787, 8788})); }},
        {"fractional setup port", "config.json", R"({"settings": {"setupPort": 8790.9}})",
         [](const auto& p) { EXPECT_EQ(p.ports, (std::vector<std::int64_t>{8787, 8790})); }},
        {"setup port beyond 64 bits", "config.json", R"({"settings": {"setupPort": 1e300}})",
         [](const auto& p) { EXPECT_EQ(p.ports, (std::vector<std::int64_t>{8787, 8788})); }},
        {"setup port as text", "config.json", R"({"settings": {"setupPort": "9"}})",
         [](const auto& p) { EXPECT_EQ(p.ports, (std::vector<std::int64_t>{8787, 8788})); }},
        {"marker of any content", "MOVED", "", [](const auto& p) { EXPECT_TRUE(p.moved); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EarlierFolder f;
        f.put(c.file, c.bytes);
        c.check(TSImport::preview(f.from));
    }
}

TEST(TSImportPreview, FolderRefusals)
{
    // The lambda returns the path to preview, which need not be the fixture's own folder. An empty
    // suffix selects the other message form, where the path comes last.
    struct Case {
        const char* what;
        std::function<fs::path(test::EarlierFolder&)> make;
        std::string suffix; // after the path
    };
    const std::vector<Case> cases{
        {"missing", [](auto& f) { return f.home / "nothing"; }, ""},
        {"symbolic link to a real folder",
         [](auto& f) {
             // The target is a folder the import would accept, so the refusal can only come from
             // the link itself. A check that followed the link would see nothing wrong.
             fs::create_directory_symlink(f.from, f.home / "link");
             return f.home / "link";
         },
         " is a symbolic link; refusing to import through it"},
        {"plain file",
         [](auto& f) {
             test::spit(f.home / "file", "x");
             return f.home / "file";
         },
         " is not a folder"},
        {"other-writable",
         [](auto& f) {
             ::chmod(f.from.c_str(), 0703);
             // Mode 0703 gives others write and search and gives the group nothing, so the refusal
             // here rests on the bit for others alone. The group bit has its own test below.
             return f.from;
         },
         " is writable by other users; refusing to import from it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EarlierFolder f;
        const fs::path folder = c.make(f);
        const std::string expected =
            c.suffix.empty() ? "no TypeScript Velmora folder at " + folder.string() : folder.string() + c.suffix;
        EXPECT_EQ(messageOf([&] { TSImport::preview(folder); }), expected);
    }
}

// A folder made under umask 002 with a user-private group is group-writable, and still the user's alone.
TEST(TSImportPreview, GroupWritableOnlyWithTheUsersPrivateGroup)
{
    // The name is copied into a string because getpwuid returns a pointer to storage that later
    // calls may overwrite. It returns null for a user id without an entry, and the name is then
    // empty.
    const std::string user = [] {
        const passwd* u = ::getpwuid(::getuid());
        return u ? std::string(u->pw_name) : std::string();
    }();
    const group* own = ::getgrgid(::getgid());
    ASSERT_NE(own, nullptr);
    std::vector<std::string> members;
    // The gr_mem array ends with a null pointer and has no separate count.
    for (char** m = own->gr_mem; *m != nullptr; ++m)
        members.emplace_back(*m);
    // Whether the group is private depends on the machine running the test, so the answer is
    // worked out here and both outcomes are accepted below, each with its own expectation.
    const bool ownIsPrivate = TSImport::isPrivateGroup(own->gr_name, members, user);

    test::EarlierFolder f;
    f.put("secrets.json", json{{"bdkApiKey", "sk-1"}});
    ::chmod(f.from.c_str(), 0775);
    ::chmod((f.from / "secrets.json").c_str(), 0664);
    if (ownIsPrivate)
        EXPECT_TRUE(TSImport::preview(f.from).hasKey);
    else
        EXPECT_EQ(messageOf([&] { TSImport::preview(f.from); }),
                  f.from.string() + " is writable by other users; refusing to import from it");

    // A group of others, or a group shared with others, never.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the folder to a foreign group";
    // An owner of -1 leaves the owner unchanged and sets only the group. The folder still belongs
    // to the caller, so the refusal is about the group's write bit and not about ownership.
    ASSERT_EQ(::lchown(f.from.c_str(), -1, 65534), 0);
    EXPECT_EQ(messageOf([&] { TSImport::preview(f.from); }),
              f.from.string() + " is writable by other users; refusing to import from it");
    // The folder goes back to the caller's group first, because a refused folder would hide the
    // check of the file inside it. Only secrets.json now has the foreign group.
    ASSERT_EQ(::lchown(f.from.c_str(), -1, ::getgid()), 0);
    ASSERT_EQ(::lchown((f.from / "secrets.json").c_str(), -1, 65534), 0);
    EXPECT_EQ(messageOf([&] { TSImport::preview(f.from); }),
              "secrets.json is writable by other users; refusing to import it");
}

TEST(TSImportPrivateGroup, TheUsersNameAndNoOtherMember)
{
    struct Case {
        const char* group;
        std::vector<std::string> members;
        bool isPrivate;
    };
    // The comparison is exact, so "Anna" is not the group of "anna". The user may be listed as a
    // member or left out, but one further member makes the group shared.
    const std::vector<Case> cases{
        {"anna", {}, true},
        {"anna", {"anna"}, true},
        {"anna", {"anna", "ben"}, false},
        {"users", {}, false},
        {"Anna", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSImport::isPrivateGroup(c.group, c.members, "anna"), c.isPrivate) << c.group;
}

TEST(TSImportPreview, FolderOfAnotherUser)
{
    test::EarlierFolder f;
    if (!test::giveAway(f.from))
        GTEST_SKIP() << "needs root to hand the folder to another user";
    EXPECT_EQ(messageOf([&] { TSImport::preview(f.from); }), f.from.string() + " belongs to another user");
}

TEST(TSImportPreview, FileRefusals)
{
    struct Case {
        const char* what;
        std::function<void(test::EarlierFolder&)> make;
        std::string message;
    };
    // Shape errors get the same message as broken syntax: "[]" parses, yet tokens.json needs an
    // object at the top. The fifo row also guards against hanging, since a plain open for reading
    // waits until someone writes. Messages name the file alone, without its folder.
    const std::vector<Case> cases{
        {"config.json as a link",
         [](auto& f) {
             f.put("real.json", std::string("{}"));
             fs::create_symlink(f.from / "real.json", f.from / "config.json");
         },
         "config.json is a symbolic link; refusing to import it"},
        {"dangling link", [](auto& f) { fs::create_symlink(f.from / "gone", f.from / "state.json"); },
         "state.json is a symbolic link; refusing to import it"},
        {"folder in a file's place", [](auto& f) { fs::create_directory(f.from / "tokens.json"); },
         "tokens.json is not a regular file"},
        {"fifo in a file's place", [](auto& f) { ::mkfifo((f.from / "secrets.json").c_str(), 0600); },
         "secrets.json is not a regular file"},
        {"port written as text", [](auto& f) { f.put("config.json", json{{"settings", {{"port", "8787"}}}}); },
         "config.json is not valid JSON"},
        {"tokens as a top-level array", [](auto& f) { f.put("tokens.json", std::string("[]")); },
         "tokens.json is not valid JSON"},
        {"empty file", [](auto& f) { f.put("secrets.json", std::string()); }, "secrets.json is not valid JSON"},
        {"cursor without maxSeq", [](auto& f) { f.put("state.json", json{{"cursors", {{"a", {{"cursor", "1"}}}}}}); },
         "state.json is not valid JSON"},
        {"other-writable key file",
         [](auto& f) {
             f.put("secrets.json", json{{"bdkApiKey", "planted"}});
             ::chmod((f.from / "secrets.json").c_str(), 0602);
         },
         "secrets.json is writable by other users; refusing to import it"},
        // Nested past any stack: refused before the reader copies the value (a token, the settings).
        {"a token nested a million levels deep",
         [](auto& f) {
             f.put("tokens.json", R"({"tokens":[{"id":"a","bot":"b","x":)" + test::deeplyNested() + "}]}");
         },
         "tokens.json is not valid JSON"},
        {"settings nested a million levels deep",
         [](auto& f) { f.put("config.json", R"({"settings":{"x":)" + test::deeplyNested() + "}}"); },
         "config.json is not valid JSON"},
        {"a key file nested a million levels deep",
         [](auto& f) { f.put("secrets.json", R"({"x":)" + test::deeplyNested() + "}"); },
         "secrets.json is not valid JSON"},
        {"cursors nested a million levels deep",
         [](auto& f) { f.put("state.json", R"({"cursors":)" + test::deeplyNested() + "}"); },
         "state.json is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EarlierFolder f;
        c.make(f);
        EXPECT_EQ(messageOf([&] { TSImport::preview(f.from); }), c.message);
    }
}

TEST(TSImportPreview, FileOfAnotherUser)
{
    test::EarlierFolder f;
    // The content is a valid, empty token list, which leaves the owner as the sole ground for
    // refusal.
    f.put("tokens.json", json{{"tokens", json::array()}});
    if (!test::giveAway(f.from / "tokens.json"))
        GTEST_SKIP() << "needs root to hand the file to another user";
    EXPECT_EQ(messageOf([&] { TSImport::preview(f.from); }),
              "tokens.json belongs to another user; refusing to import it");
}

TEST(TSImportRead, SizeLimit)
{
    test::EarlierFolder f;
    const fs::path file = f.from / "config.json";
    f.put("config.json", std::string());
    EXPECT_EQ(TSImport::read(file), std::string()); // empty, not missing
    EXPECT_EQ(TSImport::read(f.from / "missing.json"), std::nullopt);

    // Growing the file this way fills it with zero bytes without the test having to write them.
    // They are not JSON, which does not matter because read() returns raw bytes. The limit itself
    // is still allowed; one byte more throws instead of returning a shortened text.
    fs::resize_file(file, TSImport::readLimitBytes);
    const auto bytes = TSImport::read(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), static_cast<std::size_t>(TSImport::readLimitBytes));
    fs::resize_file(file, TSImport::readLimitBytes + 1);
    EXPECT_EQ(messageOf([&] { TSImport::read(file); }), "config.json is too large");
}

TEST(TSImportRunningGateway, PidFile)
{
    // A process that has ended: its id names no one.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    // The child leaves through _exit so that the test runner's exit handlers and buffered output
    // do not run twice. The wait that follows is needed too: until it is reaped, an ended process
    // keeps its id and would still be found by a signal.
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);

    const std::string self = std::to_string(::getpid());
    struct Case {
        std::string content;
        std::optional<pid_t> expected;
    };
    // Surrounding blanks and one plus sign are accepted, trailing letters and a second sign are
    // not. Zero and negative numbers must be turned away before any signal is sent, because kill()
    // takes them as process groups. 99999999999 does not fit a 32-bit process id.
    const std::vector<Case> cases{
        {"  " + self + " \n", ::getpid()},
        {"+" + self, ::getpid()},
        {std::to_string(dead), std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {self + "x", std::nullopt},
        {"+-1", std::nullopt},
        {"", std::nullopt},
        {"99999999999", std::nullopt},
        {"\xff" + self, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        test::EarlierFolder f;
        f.put("gateway.pid", c.content);
        EXPECT_EQ(TSImport::runningGateway(f.from), c.expected);
    }
    test::EarlierFolder f;
    EXPECT_EQ(TSImport::runningGateway(f.from), std::nullopt);
}

TEST(TSImportRunningGateway, ProcessOfAnotherUserIsNotOurs)
{
    if (::geteuid() != 0) {
        test::EarlierFolder f;
        f.put("gateway.pid", std::string("1\n")); // init: alive, and not ours
        EXPECT_EQ(TSImport::runningGateway(f.from), std::nullopt);
        return;
    }
    // Root may signal every process: the check runs in a child that has become another user,
    // with an earlier folder of its own naming this (root's) process.
    constexpr uid_t nobody = 65534;
    // The fixture's parent folders get search permission for everyone, otherwise the child could
    // not reach the pid file after changing user and the test would fail for the wrong reason.
    test::EarlierFolder f;
    ::chmod(f.tmp.path().c_str(), 0711);
    ::chmod(f.home.c_str(), 0711);
    f.put("gateway.pid", std::to_string(::getpid()) + "\n");
    // The folder and the pid file both go to the new user, so their ownership is in order for the
    // child and what is left to judge is the process they name.
    ASSERT_EQ(::chown(f.from.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown((f.from / "gateway.pid").c_str(), nobody, nobody), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 3 stays in place when the change of user fails, which keeps that apart from
        // the three results explained below.
        int code = 3;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
            try {
                code = TSImport::runningGateway(f.from) ? 1 : 0;
            } catch (...) {
                code = 2;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    // 0: none; 1: the id was taken as a running gateway; 2: the pid file could not be read.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TSImportListening, LoopbackPorts)
{
    test::TakenPort taken;
    const std::int64_t port = taken.port();

    EXPECT_TRUE(TSImport::listening(port));
    // For a port of 40000 this asks about 105536, whose low 16 bits are 40000 again, so the same
    // listener answers.
    EXPECT_TRUE(TSImport::listening(port + 65536)); // the low 16 bits
    taken.close();
    EXPECT_FALSE(TSImport::listening(port));
}

} // namespace
} // namespace velmora
