/*
 * Imports an earlier folder into a data folder and checks three outcomes: moved, refused before
 * anything was marked, and failed partway and rolled back. The fixture builds both folders,
 * records which ports were probed and turns exceptions into a message and a flag. Rollback is
 * judged by comparing the data folder's files before and after, together with the MOVED marker and
 * leftover lock files in the earlier folder. Second processes and lock files with a changed age
 * provide the contention. The TSLock tests take the earlier folder's locks directly, without an
 * import around them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include <unistd.h>

#include "core/async/pause.hpp"
#include "core/housekeeping/ts_import.hpp"
#include "core/housekeeping/ts_import_run.hpp"
#include "core/housekeeping/ts_lock.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "housekeeping_fixture.hpp"
#include "support/elapsed.hpp"
#include "support/second_process.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::slurp;
using test::spit;

constexpr double now = 1700000000000.0; // 2023-11-14T22:13:20Z
// Has the length the import accepts; the record with the hash "abc" is left out in WholeImport.
const std::string hash64(64, 'f');

// Builds a record without session, kind or retiredAt. Tests add those fields where a case depends
// on them.
json token(const std::string& id, const std::string& bot, const std::string& state)
{
    return json{{"id", id}, {"hash", hash64}, {"bot", bot}, {"label", "Ask " + bot}, {"state", state},
                {"createdAt", 1000}};
}

struct Outcome {
    // Holds "(no error)" when the import went through, so a missing refusal shows up as a failed
    // text comparison.
    std::string message;
    bool oldGatewayRunning = false;
};

// An earlier folder and a data folder, with the import run on a private loop.
struct ImportFixture : test::EarlierFolder {
    // Ports in the order in which the import asked about them. The order is part of what the tests
    // compare.
    std::vector<std::int64_t> probed;

    // Built anew on each call, because a test may point `data` elsewhere after the fixture was
    // constructed.
    Home home() const { return Home(data); }

    // `keep` names tokens that stay usable although they carry no session of their own. Without a
    // port test of its own, a caller gets one that notes the port and answers that nothing is
    // listening.
    TSImport::Report run(std::set<std::string> keep = {}, TSImport::PortTest ports = {})
    {
        if (!ports)
            ports = [this](std::int64_t port) {
                probed.push_back(port);
                return false;
            };
        // Blocks until the import is done, so the default port test may safely refer to this
        // fixture.
        return test::run(TSImport::run(from, home(), std::move(keep), now, std::move(ports)));
    }

    // ImportError is the type that carries the flag for an old gateway; any other exception
    // reports false. Both give their text, so a test can compare the message whatever layer it
    // came from.
    Outcome refusal(TSImport::PortTest ports = {})
    {
        try {
            run({}, std::move(ports));
        } catch (const TSImport::ImportError& e) {
            return {e.what(), e.oldGatewayRunning()};
        } catch (const std::exception& e) {
            return {e.what(), false};
        }
        return {"(no error)", false};
    }

    bool marked() const { return fs::exists(from / "MOVED"); }

    // Names in the earlier folder, lock files included.
    std::set<std::string> earlierNames() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(from))
            names.insert(e.path().filename().string());
        return names;
    }

    // The data folder's store files and key as bytes ("-" for a missing file).
    std::vector<std::string> dataFiles() const
    {
        // The order is fixed and tests rely on it: index 0 is the config, 1 the state, 2 the
        // tokens, 3 the key.
        std::vector<std::string> out;
        for (const char* name : {"config.json", "state.json", "tokens.json", "api-key"})
            out.push_back(fs::exists(data / name) ? slurp(data / name) : "-");
        return out;
    }

    // A data folder that has settings and a cursor, but no bots and no tokens: importable.
    void prepareData() const
    {
        // tokens.json is deliberately absent, so a rollback has both files to restore and a file
        // to remove.
        fs::create_directories(data);
        FileUtil::writeJSON(data / "config.json", json{{"bots", json::object()}, {"settings", {{"uiLang", "de"}}}});
        FileUtil::writeJSON(data / "state.json",
                            json{{"cursors", {{"x", {{"cursor", "1"}, {"maxSeq", "1"}, {"syncedAt", 5}}}}}});
    }

    void putOneBot(const std::string& key = "alpha", const std::string& session = "11") const
    {
        put("config.json", json{{"bots", {{key, {{"name", "Alpha"}, {"sessionId", session}}}}}});
    }
};

TEST(TSImportRun, WholeImport)
{
    ImportFixture f;
    // The port in the settings is there for the probe check below: it must be asked about in place
    // of the default.
    f.put("config.json", json{{"bots",
                               {{"alpha", {{"name", "Alpha"}, {"sessionId", "11"}}},
                                {"beta", {{"name", "Beta"}, {"sessionId", "22"}, {"aliases", {"bee"}}}}}},
                              {"settings", {{"rateLimitPerMin", 3}, {"port", 9100}}}});
    f.put("state.json",
          json{{"cursors",
                {{"alpha", {{"cursor", "5"}, {"maxSeq", "7"}, {"syncedAt", 1000}, {"sessionId", "11"}}},
                 {"beta", {{"cursor", "3"}, {"maxSeq", "3"}, {"syncedAt", 2000}}},                   // session filled in
                 {"gamma", {{"cursor", "1"}, {"maxSeq", "1"}, {"syncedAt", 3}}}}}});                 // no such bot
    // Already retired, with a time of its own. The import must keep 500 and not stamp it with the
    // current time.
    json retiredOne = token("444444444444", "alpha", "retired");
    retiredOne["sessionId"] = "11";
    retiredOne["retiredAt"] = 500;
    json sessioned = token("111111111111", "alpha", "active");
    sessioned["sessionId"] = "11";
    // Its bot is not in the config. Such a token is kept as a retired record with its grant, not
    // dropped.
    json orphan = token("555555555555", "gone", "active");
    orphan["sessionId"] = "9";
    // This record, the one with an upper-case id and the one with the short hash are the three
    // left out: nine records go in and six come out.
    json askKind = token("666666666666", "alpha", "active");
    askKind["kind"] = "ask";
    json probe = token("777777777777", "beta", "pending");
    probe["kind"] = "probe";
    json shortHash = token("888888888888", "alpha", "active");
    shortHash["hash"] = "abc";
    f.put("tokens.json", json{{"tokens",
                                {sessioned, token("222222222222", "beta", "pending"),
                                 token("333333333333", "beta", "active"), retiredOne, orphan, askKind,
                                 token("ABCDEF123456", "alpha", "active"), shortHash, probe}}});
    // The blanks around the key are trimmed, and the file in the data folder ends in one newline.
    f.put("secrets.json", json{{"bdkApiKey", " sk-old\n"}});

    const auto report = f.run({"222222222222", "777777777777"});
    // usable: 111, 222 (kept: bound to beta's session); retired: 333 (not kept), 444 (already), 555 (bot gone).
    // The probe token has no session either but is kept; it counts as usable.
    EXPECT_EQ(report, (TSImport::Report{2, 2, 3, 3, true}));
    // 9100 from the settings takes the place of 8787, which is probed when the settings name no
    // port. 8788 is probed in both cases.
    EXPECT_EQ(f.probed, (std::vector<std::int64_t>{9100, 8788}));

    ConfigStore config(f.data / "config.json");
    config.load();
    ASSERT_EQ(config.data().bots.size(), 2u);
    EXPECT_EQ(config.data().bots.at("beta").aliases, std::vector<std::string>{"bee"});
    EXPECT_EQ(config.data().settings.rateLimitPerMin, 3);

    StateStore state(f.data / "state.json");
    state.load();
    // Two of three: gamma has no bot. alpha brings its session along, while beta had none and gets
    // 22 from its bot.
    ASSERT_EQ(state.data().cursors.size(), 2u);
    EXPECT_EQ(state.data().cursors.at("alpha"), (Cursor{"5", "7", 1000, "11"}));
    EXPECT_EQ(state.data().cursors.at("beta"), (Cursor{"3", "3", 2000, "22"}));

    TokenStore tokens(f.data / "tokens.json");
    tokens.load();
    const auto& r = tokens.records();
    // The survivors keep the order of the earlier file, which is why they can be checked by index.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].id, "111111111111");
    EXPECT_EQ(r[0].state, TokenState::active);
    EXPECT_EQ(r[0].bots, (std::vector<BotGrant>{{"alpha", "11"}}));
    // The earlier records carry no mode, so the import has to supply this one.
    EXPECT_EQ(r[0].mode, ShortcutMode::legacy);
    // The records 222222222222 and 333333333333 both lack a session for beta. The first is in
    // `keep` and is bound to beta's current session 22; the second, r[2], gets an empty session
    // and is retired as of `now`.
    EXPECT_EQ(r[1].bots, (std::vector<BotGrant>{{"beta", "22"}}));
    EXPECT_EQ(r[1].state, TokenState::pending);
    EXPECT_EQ(r[2].bots, (std::vector<BotGrant>{{"beta", ""}}));
    EXPECT_EQ(r[2].state, TokenState::retired);
    EXPECT_EQ(r[2].retiredAt, now);
    EXPECT_EQ(r[3].retiredAt, 500);
    EXPECT_EQ(r[4].state, TokenState::retired);
    EXPECT_EQ(r[4].bots, (std::vector<BotGrant>{{"gone", "9"}}));
    EXPECT_EQ(r[5].kind, TokenKind::probe);

    EXPECT_EQ(slurp(f.data / "api-key"), "sk-old\n");
    // The finished marker names the time and the new place. Its time comes from the `now` handed
    // to the import, so the bytes are predictable.
    EXPECT_EQ(slurp(f.from / "MOVED"),
              "{\n  \"at\": \"2023-11-14T22:13:20Z\",\n  \"movedTo\": \"" + f.data.string() + "\"\n}\n");
    // Only the marker was added to the earlier folder; its lock files are gone again.
    EXPECT_EQ(f.earlierNames(),
              (std::set<std::string>{"MOVED", "config.json", "secrets.json", "state.json", "tokens.json"}));
    EXPECT_FALSE(OwnerLock::isHeld(f.data / "gateway.lock"));

    // The marker alone blocks a second import, and preview reports the same condition without
    // attempting one.
    EXPECT_EQ(f.refusal().message, f.from.string() + " was already imported (it is marked as moved)");
    EXPECT_TRUE(TSImport::preview(f.from).moved);
}

TEST(TSImportRun, ExistingKeyStays)
{
    ImportFixture f;
    f.putOneBot();
    f.put("secrets.json", json{{"bdkApiKey", "sk-old"}});
    fs::create_directories(f.data);
    spit(f.data / "api-key", "sk-mine\n");
    // The last field is false because no key was copied: the data folder already had its own, and
    // that one wins.
    EXPECT_EQ(f.run(), (TSImport::Report{1, 0, 0, 0, false}));
    EXPECT_EQ(slurp(f.data / "api-key"), "sk-mine\n");
}

TEST(TSImportRun, RefusedBeforeMarking)
{
    ImportFixture f;
    f.putOneBot();

    // Answers yes for 8788 alone, so the import must go on to the second port after the first was
    // free.
    const auto port = f.refusal([](std::int64_t p) { return p == 8788; });
    EXPECT_EQ(port.message, "something is listening on port 8788: the old Velmora gateway may still be running. "
                            "Stop it first (Ctrl-C in its terminal), then import again.");
    EXPECT_TRUE(port.oldGatewayRunning);
    EXPECT_FALSE(f.marked());
    // Ports are probed before the data folder is made, so this refusal leaves no trace at all.
    EXPECT_FALSE(fs::exists(f.data));

    {
        // A gateway of this program in another process owns the data folder.
        fs::create_directories(f.data);
        // The lock needs an existing folder and another process as its holder.
        const auto gateway = test::runningGateway(f.data / "gateway.lock");
        ASSERT_TRUE(gateway->ready());
        const auto owned = f.refusal();
        EXPECT_EQ(owned.message, "Velmora is running for " + f.data.string() + "; quit it before importing");
        // False, because the owner is a gateway of this program and not the old one.
        EXPECT_FALSE(owned.oldGatewayRunning);
        EXPECT_FALSE(f.marked());
    }

    // The explicit std::string selects the overload of put that writes raw bytes. A bare literal
    // converts to json just as well, and the call would be ambiguous.
    f.put("MOVED", std::string("{\"importing\":true}\n"));
    EXPECT_EQ(f.refusal().message, f.from.string() + " was already imported (it is marked as moved)");
    // An existing marker is left as it was found, even one that says an import is still under way.
    EXPECT_EQ(slurp(f.from / "MOVED"), "{\"importing\":true}\n");
}

TEST(TSImportRun, RefusedAndRolledBack)
{
    struct Case {
        const char* what;
        std::function<void(ImportFixture&)> make;
        // A function and not a string, because the text can contain the temporary path, which
        // exists only once the fixture does.
        std::function<std::string(const ImportFixture&)> message;
        bool oldGatewayRunning = false;
    };
    // The pid file names the test's own process, which is certain to be alive while the case runs.
    const std::vector<Case> cases{
        {"earlier gateway alive", [](auto& f) { f.put("gateway.pid", std::to_string(::getpid()) + "\n"); },
         [](const auto&) {
             return "the old Velmora gateway is running (process " + std::to_string(::getpid()) +
                    "). Stop it first (Ctrl-C in its terminal), then import again.";
         },
         true},
        {"data folder has a bot",
         [](auto& f) {
             FileUtil::writeJSON(f.data / "config.json",
                                 json{{"bots", {{"mine", {{"name", "Mine"}, {"sessionId", "5"}}}}}});
         },
         [](const auto& f) {
             return "Velmora already has bots or Shortcuts in " + f.data.string() + "; import only into a new setup";
         }},
        {"data folder has a token",
         [](auto& f) {
             TokenFile file;
             TokenRecord r;
             r.id = "abcdefabcdef";
             r.hash = hash64;
             // Even a retired token makes the data folder count as in use.
             r.state = TokenState::retired;
             file.tokens.push_back(r);
             FileUtil::writeJSON(f.data / "tokens.json", file);
         },
         [](const auto& f) {
             return "Velmora already has bots or Shortcuts in " + f.data.string() + "; import only into a new setup";
         }},
        {"bot key with an upper-case letter", [](auto& f) { f.putOneBot("Alpha"); },
         [](const auto&) {
             return std::string("bot \"Alpha\" in the old config is not valid: bot key must be 1-32 chars: a-z, 0-9, '-'");
         }},
        {"session id with a letter", [](auto& f) { f.putOneBot("alpha", "12a"); },
         [](const auto&) { return std::string("bot \"alpha\" in the old config is not valid: session id must be numeric"); }},
        {"several bad bots: the first by key order",
         [](auto& f) {
             // The object is sorted by key, so "bad-session" comes before "ok" and "under_score".
             // Two of the three are invalid, and the first in that order is the one named.
             f.put("config.json", json{{"bots",
                                        {{"ok", {{"name", "A"}, {"sessionId", "1"}}},
                                         {"under_score", {{"name", "B"}, {"sessionId", "2"}}},
                                         {"bad-session", {{"name", "C"}, {"sessionId", "x"}}}}}});
         },
         [](const auto&) {
             return std::string("bot \"bad-session\" in the old config is not valid: session id must be numeric");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportFixture f;
        f.putOneBot();
        f.put("secrets.json", json{{"bdkApiKey", "sk-old"}});
        f.prepareData();
        // Runs after the common setup, so a case can overwrite any of those files.
        c.make(f);
        // Taken after the case has made its changes; a bot or token it put into the data folder
        // must survive as well.
        const auto before = f.dataFiles();
        const auto outcome = f.refusal();
        EXPECT_EQ(outcome.message, c.message(f));
        EXPECT_EQ(outcome.oldGatewayRunning, c.oldGatewayRunning);
        EXPECT_EQ(f.dataFiles(), before);
        EXPECT_FALSE(f.marked());
        // The folder must remain importable, so that the user can try again once the cause is
        // removed.
        EXPECT_FALSE(TSImport::preview(f.from).moved);
        EXPECT_FALSE(OwnerLock::isHeld(f.data / "gateway.lock"));
        // The import takes lock files in the earlier folder, and a failure must not leave them
        // behind to block the next attempt.
        for (const auto& name : f.earlierNames())
            EXPECT_FALSE(name.ends_with(".lock")) << name;
    }
}

TEST(TSImportRun, RollbackAfterTheStoresWereWritten)
{
    ImportFixture f;
    f.putOneBot();
    f.put("state.json", json{{"cursors", {{"alpha", {{"cursor", "5"}, {"maxSeq", "7"}, {"syncedAt", 1}}}}}});
    f.put("tokens.json", json{{"tokens", {token("111111111111", "alpha", "active")}}});
    // A key the data folder cannot hold: the failure comes after the three stores were written.
    f.put("secrets.json", json{{"bdkApiKey", "sk-\nold"}});
    f.prepareData();
    const auto before = f.dataFiles();

    EXPECT_EQ(f.refusal().message, "the key must be one non-empty line");
    EXPECT_EQ(f.dataFiles(), before);
    // There was no token store before, so undoing the import means deleting the file and not
    // writing an empty one.
    EXPECT_FALSE(fs::exists(f.data / "tokens.json"));
    EXPECT_FALSE(f.marked());
}

TEST(TSImportRun, RollbackAfterTheKeyWasCopied)
{
    ImportFixture f;
    // A long data folder path makes the final marker the largest file the import writes.
    f.data = f.tmp / std::string(200, 'd') / std::string(200, 'e') / "data";
    f.putOneBot();
    f.put("secrets.json", json{{"bdkApiKey", "sk-old"}});
    f.prepareData();
    const auto before = f.dataFiles();
    // Without a key beforehand, equal contents after the failure mean that the copied key was
    // deleted.
    ASSERT_EQ(before[3], "-");

    std::string message;
    {
        // The two 200-letter folder names alone take the marker, which contains the path, past 400
        // bytes, while the other files stay below. The failure therefore comes at the marker,
        // after the key. The inner scope ends the limit before the checks.
        test::FailingWrites writes(400);
        message = f.refusal().message;
    }
    EXPECT_EQ(message, "cannot write MOVED");
    EXPECT_EQ(f.dataFiles(), before); // the copied key went again
    EXPECT_FALSE(f.marked());
    // Neither the marker nor a partly written file or lock is left beside the two original files.
    EXPECT_EQ(f.earlierNames(), (std::set<std::string>{"config.json", "secrets.json"}));
}

TEST(TSImportRun, RollbackLeavesAnotherWritersFile)
{
    // Another process of this program holds a store's lock past the import's time-out and writes
    // state.json meanwhile: the rollback must not put its earlier copy back over that write,
    // whether the import had written state.json itself or not.
    struct Case {
        const char* what;
        const char* held; // the lock the other writer holds
        std::string message;
    };
    const Case cases[] = {
        {"failed at the cursors", "state.json", "timed out waiting for state.json.lock"},
        {"failed at the tokens, after writing the cursors", "tokens.json", "timed out waiting for tokens.json.lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportFixture f;
        f.putOneBot();
        f.prepareData();
        const auto before = f.dataFiles();
        const fs::path stateFile = f.data / "state.json";
        const fs::path heldFile = f.data / c.held;
        // Differs from both the prepared state and the imported one, so the final bytes tell who
        // wrote last.
        const json theirs{{"cursors", {{"theirs", {{"cursor", "9"}, {"maxSeq", "9"}, {"syncedAt", 9}}}}}};

        // Shared by both callbacks: the first takes the lock before the import starts, the second
        // writes while holding it and then releases it.
        auto lock = std::make_shared<FileLock>();
        test::SecondProcess writer(
            [lock, heldFile] {
                *lock = test::run(FileLock::acquire(heldFile, 0));
                return lock->held();
            },
            [lock, stateFile, theirs, prepared = before[1]] {
                // Written once the import has written state.json, or after a second when it cannot.
                const auto start = test::Clock::now();
                while (slurp(stateFile) == prepared && test::msSince(start) < 1000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                FileUtil::writeJSON(stateFile, theirs);
                // Keeps the lock until the import has given up and rolled back, so the rollback
                // meets a state.json that is neither its earlier copy nor its own write.
                std::this_thread::sleep_for(std::chrono::milliseconds(3500));
                lock->release();
            });
        ASSERT_TRUE(writer.ready());
        EXPECT_EQ(f.refusal().message, c.message);
        // Waits for the other process to end, so that its write is complete before the files are
        // read.
        EXPECT_TRUE(writer.finish());
        EXPECT_EQ(slurp(stateFile), FileUtil::encodeJSONFile(theirs));
        // The rollback decides file by file: the config goes back to its earlier bytes even though
        // the state is left to its other writer.
        EXPECT_EQ(slurp(f.data / "config.json"), before[0]);
        EXPECT_FALSE(fs::exists(f.data / "tokens.json"));
        EXPECT_FALSE(f.marked());
    }
}

// Cursors follow their bot's session; an earlier folder marked as moved is refused before any
// port is probed or the data folder is made.
TEST(TSImportRun, CursorsOfAnotherSessionAndMarkedFolders)
{
    struct Case {
        const char* what;
        std::function<void(ImportFixture&)> make;
        std::set<std::string> cursors;
        std::vector<std::int64_t> probed;
    };
    const Case cases[] = {
        {"a cursor of another session stays behind",
         [](ImportFixture& f) {
             f.put("config.json", json{{"bots",
                                        {{"alpha", {{"name", "Alpha"}, {"sessionId", "11"}}},
                                         {"beta", {{"name", "Beta"}, {"sessionId", "22"}}}}}});
             // alpha's cursor belongs to session 12 while the bot is now on 11, so its position
             // would be meaningless there and is left behind. beta has 22 on both sides and moves.
             f.put("state.json",
                   json{{"cursors",
                         {{"alpha", {{"cursor", "5"}, {"maxSeq", "5"}, {"syncedAt", 1}, {"sessionId", "12"}}},
                          {"beta", {{"cursor", "3"}, {"maxSeq", "3"}, {"syncedAt", 2}, {"sessionId", "22"}}}}}});
         },
         {"beta"}, {8787, 8788}},
        {"marked as moved",
         [](ImportFixture& f) {
             f.putOneBot();
             f.put("MOVED", std::string("{\"importing\":true}\n"));
         },
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportFixture f;
        c.make(f);
        // Read before the run, because a successful import creates the marker itself and the two
        // cases could no longer be told apart.
        const bool marked = f.marked();
        const Outcome outcome = f.refusal([&f](std::int64_t port) {
            f.probed.push_back(port);
            return false;
        });
        EXPECT_EQ(outcome.message, marked ? f.from.string() + " was already imported (it is marked as moved)"
                                          : "(no error)");
        EXPECT_EQ(f.probed, c.probed);
        // The folder appears only for the import that went ahead; the marked one is refused before
        // creating it.
        EXPECT_EQ(fs::exists(f.data), !marked);
        std::set<std::string> cursors;
        if (!marked) {
            StateStore state(f.data / "state.json");
            state.load();
            for (const auto& [key, cursor] : state.data().cursors)
                cursors.insert(key);
        }
        // Stays empty for the marked folder, where there is no state file to load.
        EXPECT_EQ(cursors, c.cursors);
    }
}

TEST(TSImportRun, EarlierLockFiles)
{
    ImportFixture f;
    f.putOneBot();
    // Abandoned by its holder (untouched for 20 s): taken over at once.
    f.put("config.json.lock", std::string());
    test::setAgeMs(f.from / "config.json.lock", 20000);
    EXPECT_EQ(f.run(), (TSImport::Report{1, 0, 0, 0, false}));
    // The lock file that was taken over is removed on release like one of the import's own.
    EXPECT_FALSE(fs::exists(f.from / "config.json.lock"));

    // Held by the earlier version (fresh): busy after the 3000 ms wait, and rolled back.
    ImportFixture g;
    g.putOneBot();
    g.put("state.json.lock", std::string());
    const auto start = test::Clock::now();
    EXPECT_EQ(g.refusal().message, "the TypeScript version is busy (state.json.lock); try again");
    // The lower bound shows that the full wait was spent. The upper one would catch a second wait
    // of 3000 ms on top of it.
    EXPECT_GE(test::msSince(start), 3000);
    EXPECT_LT(test::msSince(start), 6000);
    EXPECT_FALSE(g.marked());
    // The other holder's lock file stays: the import never owned it and must not delete it.
    EXPECT_EQ(g.earlierNames(), (std::set<std::string>{"config.json", "state.json.lock"}));
    EXPECT_FALSE(fs::exists(g.data / "config.json"));
}

TEST(TSLock, KeeperAndRelease)
{
    test::EarlierFolder f;
    const fs::path file = f.from / "config.json";
    const fs::path lockFile = f.from / "config.json.lock";
    // This lambda is a coroutine with reference captures. That is sound because test::run blocks
    // until it has finished, while the lambda and the locals still exist.
    test::run([&]() -> asio::awaitable<void> {
        auto lock = co_await TSImport::TSLock::acquire(file, 0);
        EXPECT_TRUE(fs::exists(lockFile));
        // The existence of the file is the lock; nothing is written into it.
        EXPECT_EQ(fs::file_size(lockFile), 0u);
        // A second taker finds it busy.
        std::string busy;
        try {
            co_await TSImport::TSLock::acquire(file, 50);
        } catch (const TSImport::ImportError& e) {
            busy = e.what();
        }
        EXPECT_EQ(busy, "the TypeScript version is busy (config.json.lock); try again");
        // The keeper touches the file every 2 s, so it never looks abandoned.
        test::setAgeMs(lockFile, 9000);
        // Longer than one interval of 2 s, so at least one touch falls within it. Awaiting, unlike
        // blocking the thread, leaves the loop free to run the keeper.
        co_await Pause::forMs(2500);
        // Untouched, the file would now be about 9000 + 2500 = 11500 ms old. A missing file counts
        // as 1e9 and fails too.
        EXPECT_LT(FileUtil::ageMs(lockFile, FileUtil::nowMs()).value_or(1e9), 2000);
        lock.release();
        EXPECT_FALSE(fs::exists(lockFile));
    }());
}

TEST(TSLock, AbandonedLockThatIsAFolder)
{
    // An old lock that is a folder: an empty one is removed and taken over; one that cannot be
    // removed is waited for like a held lock instead of being retried without end.
    struct Case {
        const char* what;
        bool withContent;
        std::string message;
    };
    const std::vector<Case> cases{
        {"empty folder", false, ""},
        {"folder with content", true, "the TypeScript version is busy (config.json.lock); try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EarlierFolder f;
        const fs::path lockFile = f.from / "config.json.lock";
        fs::create_directory(lockFile);
        if (c.withContent)
            spit(lockFile / "owner", "x");
        // Must come after the content is written, because adding an entry to a folder renews its
        // modification time.
        test::setAgeMs(lockFile, 20000);
        const auto start = test::Clock::now();
        // An empty message stands for success, which is what the empty-folder case expects.
        const std::string message = test::messageOf([&] {
            test::run([&]() -> asio::awaitable<void> {
                auto lock = co_await TSImport::TSLock::acquire(f.from / "config.json", 300);
                // The folder has been replaced by an ordinary lock file, not merely accepted as
                // the lock.
                EXPECT_TRUE(fs::is_regular_file(lockFile));
            }());
        });
        EXPECT_EQ(message, c.message);
        EXPECT_LT(test::msSince(start), 5000);
    }
}

TEST(TSLock, CannotCreate)
{
    test::EarlierFolder f;
    // A missing parent folder is no contention, so it is reported with its errno and not as a busy
    // lock.
    const std::string message = test::messageOf(
        [&] { test::run(TSImport::TSLock::acquire(f.from / "missing" / "config.json", 0)); });
    EXPECT_EQ(message, "cannot lock config.json (errno " + std::to_string(ENOENT) + ")");
}

TEST(TSImportMarker, InternetTime)
{
    // Milliseconds are cut off, not rounded: 999 ms past the second still gives :20.
    EXPECT_EQ(TSImport::internetTime(now + 999), "2023-11-14T22:13:20Z");
    EXPECT_EQ(TSImport::internetTime(0), "1970-01-01T00:00:00Z");
    // Before 1970 the time is rounded down as well: -1 ms belongs to the second that began at
    // -1000 ms. Cutting toward zero would give 1970-01-01T00:00:00Z.
    EXPECT_EQ(TSImport::internetTime(-1), "1969-12-31T23:59:59Z");
    // Values beyond the range are held at the last second with a four-digit year. Converting such
    // a double to an integer directly would be undefined behaviour.
    EXPECT_EQ(TSImport::internetTime(1e300), "9999-12-31T23:59:59Z");
}

} // namespace
} // namespace velmora
