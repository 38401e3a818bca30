/*
 * Plays the model's backend from a Script that the test and the FakeBackend share, so a test can
 * set answers, inject failures and read back what was asked. Nearly all backend methods are
 * coroutines that first await a Gate, which notes the call's name and either lets it pass or parks
 * it until the test calls release(). After the gate a method looks at its failure flag, then
 * changes or returns the Script's data. To hold a call, put its name in hold before it is made.
 * The Script has no lock, so the test and the calls must share one thread.
 */
#pragma once

#include <algorithm>
#include <coroutine>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/housekeeping/usage_state.hpp"
#include "core/store/file_util.hpp"
#include "core/store/store_error.hpp"
#include "core/store/token_record.hpp"
#include "ui/app_error.hpp"
#include "ui/model/bridge.hpp"
#include "ui/model/model_backend.hpp"

namespace velmora::test {

// What the scripted host holds and answers; shared by the test and the backend the model owns.
// A call named in `hold` waits (once per entry) until the test releases it, so ordering tests
// need no timing. Values are read when a call ends, so a test may change them while one waits.
struct Script {
    GatewayStatus status;
    bool startFails = false;
    Settings settings;
    std::vector<Bot> bots;
    // Keyed by bot key, as addBot stores them.
    std::map<std::string, Cursor> cursors;
    // Retired tokens stay in the list with their state changed; nothing in the fake erases them.
    std::vector<TokenInfo> tokens;
    // The key in use, as resolveCredential reports it. It is kept apart from savedKey: saving a
    // key does not set it.
    std::optional<Credential> credential;
    // Makes resolveCredential throw, which differs from an empty credential, where the call
    // succeeds and finds none.
    bool keyUnreadable = false;
    AcceptedState access = AcceptedState::unchecked;
    LoginStatus login = LoginStatus::none;
    std::vector<ActivityRecord> activity;
    bool activityFails = false;
    bool configFails = false;
    std::optional<std::filesystem::path> artifacts;  // none: artifactDir fails
    // Shortcut making: every order, in turn; a failure to give; the tokens issued so far.
    std::vector<MakeOrder> orders;
    // The message of the MakeError to throw; the order is noted all the same.
    std::optional<std::string> makeFails;
    // Counts orders that got past makeFails, including those whose token was retired for lack of
    // consent. Ids and creation times are derived from it.
    int issued = 0;
    // One entry for each setTokenBots call that got past its gate, even if no token has that id.
    std::vector<std::pair<std::string, std::vector<Bot>>> tokenBots;
    std::vector<std::string> links;  // file names of the links made
    bool clearFails = false;
    std::optional<bool> keepAwake;
    std::vector<LogEvent> logged;

    // Writes and housekeeping.
    std::vector<SettingsPatch> patches;  // every putSettings, in order
    bool putFails = false;
    std::optional<std::string> savedKey;
    bool keyWriteFails = false;
    // One recordVerdict call with its arguments; comparable so that tests can match whole lists.
    struct Verdict {
        std::int64_t generation;
        bool accepted;
        bool onlyIfUnchecked;
        bool operator==(const Verdict&) const = default;
    };
    std::vector<Verdict> verdicts;
    // What observeCredential answers. The fake never raises it, so a test that needs a new
    // generation sets it.
    std::int64_t generation = 1;
    std::vector<std::string> droppedDownloads;
    int credentialResets = 0;
    int allDownloadsDropped = 0;
    std::exception_ptr bdkFails;  // every bot-service call fails with it
    FoundSession resolved{"555", false};
    // Must hold a value unless importFails is set, because importLegacy dereferences it.
    std::optional<TSImport::Report> importReport = TSImport::Report{};
    std::exception_ptr importFails;
    std::exception_ptr resetFails;
    // The arguments of one usageTick call.
    struct Tick {
        Settings settings;
        std::string app;
        Lang lang;
    };
    std::vector<Tick> ticks;
    std::optional<LatestRelease> latest;
    bool usageForcedOff = false;
    std::vector<std::string> subscribed;
    bool subscribeRefused = false;  // the maker's service answers with another status than 202

    std::vector<std::string> calls;  // every call, in the order made
    // A multiset, because each entry holds one call: with "status" in it twice, two status calls
    // wait and the third passes.
    std::multiset<std::string> hold;

    // Lets the first waiting call of that name go on (its task resumes from the event loop).
    void release(const std::string& name)
    {
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            if (it->first == name) {
                // This copy keeps the waiter alive once its entry is erased, until the posted task
                // has run.
                auto shared = it->second;
                waiting.erase(it);
                // Posted instead of resumed here, so the test's code after release() runs before
                // the call goes on.
                postToMain([shared] {
                    // The task may have been destroyed between release() and this moment; resuming
                    // its handle would then be undefined behaviour.
                    if (!shared->dead)
                        shared->handle.resume();
                });
                return;
            }
        }
        // Releasing too early is an error in the test, so it fails loudly. Wait for isWaiting()
        // first.
        throw std::logic_error("no call waits: " + name);
    }
    bool isWaiting(const std::string& name) const
    {
        for (const auto& [n, s] : waiting)
            if (n == name)
                return true;
        return false;
    }
    // Compares whole names: a readEntries call is noted with its start position, so "readEntries"
    // alone counts nothing.
    std::size_t count(const std::string& name) const { return std::count(calls.begin(), calls.end(), name); }

    // Shared by the Gate, the waiting list and the posted resume, so that the last two can learn
    // that the Gate is gone.
    struct Waiter {
        std::coroutine_handle<> handle;
        bool dead = false;
    };
    // In order of suspension, so of two waiting calls with one name the earlier is released first.
    std::vector<std::pair<std::string, std::shared_ptr<Waiter>>> waiting;
};

// A call's gate: passes at once unless the script holds the name.
class Gate {
public:
    // Notes the call even if it is about to wait, so calls shows held ones too. A matching hold
    // entry is used up here, and the waiter made for it is what tells await_ready to suspend.
    Gate(Script& script, std::string name) : script_(script), name_(std::move(name))
    {
        script_.calls.push_back(name_);
        if (auto it = script_.hold.find(name_); it != script_.hold.end()) {
            script_.hold.erase(it);
            waiter_ = std::make_shared<Script::Waiter>();
        }
    }
    // A copy would share the waiter, and its destructor would mark a call dead that is still
    // waiting.
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // While a call waits, its Gate lives in the coroutine's frame. If the task is destroyed, this
    // runs and stops a posted resume from touching the freed frame. After a normal resume the mark
    // has no effect, as the handle is no longer needed.
    ~Gate()
    {
        if (waiter_)
            waiter_->dead = true;
    }
    bool await_ready() const { return !waiter_; }
    void await_suspend(std::coroutine_handle<> h)
    {
        // The handle is stored before the entry is listed, so whatever release() finds can be
        // resumed.
        waiter_->handle = h;
        script_.waiting.emplace_back(name_, waiter_);
    }
    void await_resume() const {}

private:
    Script& script_;
    std::string name_;
    std::shared_ptr<Script::Waiter> waiter_;
};

// Failure flags are read after the gate, so a test can set or clear one while the call waits. A
// call that throws for such a flag leaves the stored data as it was, though makeShortcut has by
// then noted its order.
class FakeBackend final : public ModelBackend {
public:
    explicit FakeBackend(std::shared_ptr<Script> script) : s_(std::move(script)) {}

    UiTask<GatewayStatus> start() override
    {
        co_await Gate(*s_, "start");
        // Checked before running is set, so a failed start leaves the status unchanged.
        if (s_->startFails)
            throw std::runtime_error("Velmora is already running for this folder");
        s_->status.running = true;
        co_return s_->status;
    }
    UiTask<void> stop() override
    {
        co_await Gate(*s_, "stop");
        s_->status.running = false;
    }
    UiTask<GatewayStatus> status() override
    {
        co_await Gate(*s_, "status");
        co_return s_->status;
    }
    UiTask<void> setKeepAwake(bool on) override
    {
        co_await Gate(*s_, "setKeepAwake");
        s_->keepAwake = on;
    }
    // Not a coroutine and without a gate: it cannot be held and does not appear in calls.
    void log(LogEvent event) override { s_->logged.push_back(std::move(event)); }

    UiTask<void> refreshConfig() override
    {
        co_await Gate(*s_, "refreshConfig");
        if (s_->configFails)
            throw StoreError("config.json is not valid JSON");
    }
    // Nothing to reload, since the getters read the Script directly; the gate still lets tests
    // count or hold the call.
    UiTask<void> refreshState() override { co_await Gate(*s_, "refreshState"); }
    UiTask<void> refreshTokens() override { co_await Gate(*s_, "refreshTokens"); }
    UiTask<Settings> settings() override
    {
        co_await Gate(*s_, "settings");
        co_return s_->settings;
    }
    UiTask<std::vector<Bot>> bots() override
    {
        co_await Gate(*s_, "bots");
        co_return s_->bots;
    }
    UiTask<std::optional<Cursor>> cursor(std::string key) override
    {
        co_await Gate(*s_, "cursor");
        const auto it = s_->cursors.find(key);
        co_return it == s_->cursors.end() ? std::nullopt : std::optional<Cursor>(it->second);
    }
    UiTask<std::vector<TokenInfo>> tokens() override
    {
        co_await Gate(*s_, "tokens");
        co_return s_->tokens;
    }
    UiTask<std::filesystem::path> artifactDir(std::string id) override
    {
        co_await Gate(*s_, "artifactDir");
        if (!s_->artifacts)
            throw TokenError("no artifacts dir");
        // Only joins the path; the folder need not exist.
        co_return *s_->artifacts / id;
    }

    // Issues a pending token and writes its file into `artifacts`, as the maker would; with
    // signing, reads the consent again after the gate (a test may withdraw it while the call is
    // held) and revokes the token without it.
    UiTask<MadeShortcut> makeShortcut(MakeOrder order) override
    {
        co_await Gate(*s_, "makeShortcut");
        // Before the failure check, so orders also holds the attempts that failed.
        s_->orders.push_back(order);
        if (s_->makeFails)
            throw ShortcutMaker::MakeError(*s_->makeFails);
        TokenInfo t;
        // Eleven fixed characters and one digit keep the id at twelve: the first token is
        // a00000000001, the tenth ends in 0, and the eleventh would repeat the first.
        t.id = "a0000000000" + std::to_string(++s_->issued % 10);
        // The label doubles as the file name below, so it has to be the cleaned form of the
        // profile's name.
        t.label = ShortcutMaker::safeFileName(order.profile.name);
        t.siriLang = order.profile.siriLang;
        t.mode = order.kind == ShortcutKind::entry          ? ShortcutMode::entry
                 : order.kind == ShortcutKind::conversation ? ShortcutMode::conversation
                                                            : ShortcutMode::single;
        t.replaces = order.replaces;
        // Rises by one per token, 1001 for the first, so later tokens are newer without reading a
        // clock.
        t.createdAt = 1000.0 + s_->issued;
        for (const auto& b : order.bots)
            t.bots.push_back({b.key, b.sessionId});
        // An unset consent counts as a refusal. The token is still listed, as retired, but no file
        // is written.
        if (order.sign && !s_->settings.appleSigning.value_or(false)) {
            t.state = TokenState::retired;
            s_->tokens.push_back(t);
            throw AppError("signing-consent");
        }
        s_->tokens.push_back(t);
        // artifacts must be set by now; unlike artifactDir, this does not check it.
        const auto dir = *s_->artifacts / t.id;
        std::filesystem::create_directories(dir);
        // For the label "Ask Hall" the file is "Ask Hall.shortcut" when signed and "Ask
        // Hall.unsigned.shortcut" when not.
        const auto file = dir / (t.label + (order.sign ? ".shortcut" : ".unsigned.shortcut"));
        FileUtil::writePrivateFile(file, order.sign ? "AEA1 signed" : "<plist/>");
        co_return MadeShortcut{t.id, file, t.label, order.sign};
    }
    UiTask<void> setTokenBots(std::string id, std::vector<Bot> bots) override
    {
        co_await Gate(*s_, "setTokenBots");
        // Stored on the token as the token store does, so that a refresh shows them.
        for (auto& t : s_->tokens) {
            if (t.id != id)
                continue;
            t.bots.clear();
            for (const auto& b : bots)
                t.bots.push_back(BotGrant{b.key, b.sessionId});
        }
        // Moved from only after the loop, which still reads both.
        s_->tokenBots.emplace_back(std::move(id), std::move(bots));
    }
    UiTask<Downloads::Created> createLink(std::filesystem::path file, std::string, std::string) override
    {
        co_await Gate(*s_, "createLink");
        s_->links.push_back(file.filename().string());
        // Numbered by the links made so far, this one included, so the first ends in 1; the
        // remainder keeps the id's length constant.
        co_return Downloads::Created{"AAAAAAAAAAAAAAAAAAAAA" + std::to_string(s_->links.size() % 10), 600000.0};
    }
    UiTask<void> clearActivity() override
    {
        co_await Gate(*s_, "clearActivity");
        // Thrown before the clear, so the records survive a failure.
        if (s_->clearFails)
            throw std::runtime_error("cannot delete activity.sqlite (errno 16)");
        s_->activity.clear();
    }
    UiTask<void> addActivity(ActivityRecord record) override
    {
        co_await Gate(*s_, "addActivity");
        // Inserted at the front to keep the newest record first, the end that recentActivity
        // keeps.
        s_->activity.insert(s_->activity.begin(), std::move(record));
    }
    UiTask<std::optional<Credential>> resolveCredential() override
    {
        co_await Gate(*s_, "resolveCredential");
        if (s_->keyUnreadable)
            throw std::runtime_error("cannot read api-key");
        co_return s_->credential;
    }
    UiTask<LoginStatus> loginStatus() override
    {
        co_await Gate(*s_, "loginStatus");
        co_return s_->login;
    }
    UiTask<std::int64_t> observeCredential(std::optional<Credential>) override
    {
        co_await Gate(*s_, "observeCredential");
        // The credential passed in is ignored; the test decides the generation.
        co_return s_->generation;
    }
    UiTask<AcceptedState> credentialState() override
    {
        co_await Gate(*s_, "credentialState");
        co_return s_->access;
    }
    UiTask<std::vector<ActivityRecord>> recentActivity(std::int64_t limit) override
    {
        co_await Gate(*s_, "recentActivity");
        if (s_->activityFails)
            throw std::runtime_error("cannot read activity");
        auto out = s_->activity;
        // Cuts from the back: three records with a limit of 2 leave the first two. The list in the
        // Script is not shortened.
        if (out.size() > static_cast<std::size_t>(limit))
            out.resize(static_cast<std::size_t>(limit));
        co_return out;
    }

    UiTask<void> putSettings(SettingsPatch patch) override
    {
        co_await Gate(*s_, "putSettings");
        if (s_->putFails)
            throw StoreError("cannot write config.json");
        // Noted only once the write can no longer fail, so patches lists the successful writes.
        s_->patches.push_back(patch);
        // A field missing from the patch leaves the stored setting alone. A new setting needs its
        // own line here, or the model will not see it after a refresh.
        if (patch.siriLang)
            s_->settings.siriLang = patch.siriLang;
        if (patch.phoneLang)
            s_->settings.phoneLang = patch.phoneLang;
        if (patch.uiLang)
            s_->settings.uiLang = patch.uiLang;
        if (patch.usageCounts)
            s_->settings.usageCounts = patch.usageCounts;
        if (patch.updateCheck)
            s_->settings.updateCheck = patch.updateCheck;
        if (patch.appleSigning)
            s_->settings.appleSigning = patch.appleSigning;
    }
    UiTask<std::optional<std::string>> savedKey() override
    {
        co_await Gate(*s_, "savedKey");
        co_return s_->savedKey;
    }
    UiTask<void> saveKey(std::string key) override
    {
        co_await Gate(*s_, "saveKey");
        if (s_->keyWriteFails)
            throw StoreError("cannot write api-key");
        // The credential in use is not touched; a test that wants the new key found sets it as
        // well.
        s_->savedKey = key;
    }
    UiTask<bool> saveKeyIfAbsent(std::string key) override
    {
        co_await Gate(*s_, "saveKeyIfAbsent");
        // Comes before the look at the saved key, so a write failure is thrown even when a key is
        // already there.
        if (s_->keyWriteFails)
            throw StoreError("cannot write api-key");
        if (s_->savedKey)
            co_return false;
        s_->savedKey = key;
        co_return true;
    }
    // A credential from another source stays in use after the saved key is gone.
    UiTask<void> removeSavedKey() override
    {
        co_await Gate(*s_, "removeSavedKey");
        if (s_->keyWriteFails)
            throw StoreError("cannot remove api-key");
        s_->savedKey.reset();
        // The saved key was the one in use: the model now finds none.
        if (s_->credential && s_->credential->source == CredentialSource::saved)
            s_->credential.reset();
    }
    UiTask<bool> recordVerdict(std::int64_t generation, bool accepted, bool onlyIfUnchecked) override
    {
        co_await Gate(*s_, "recordVerdict");
        s_->verdicts.push_back({generation, accepted, onlyIfUnchecked});
        // Reports success whatever the generation; tests check the noted verdicts instead.
        co_return true;
    }
    UiTask<void> resetCredentialStatus() override
    {
        co_await Gate(*s_, "resetCredentialStatus");
        ++s_->credentialResets;
    }
    UiTask<std::shared_ptr<BdkClient>> makeClient(std::string, std::int64_t) override
    {
        co_await Gate(*s_, "makeClient");
        // No client is needed: the calls that take one ignore it. bdkFails does not apply here, so
        // a scripted failure appears in the calls that follow.
        co_return nullptr;
    }
    UiTask<void> readEntries(std::shared_ptr<BdkClient>, std::string, std::string after) override
    {
        // The start position is part of the name, so a test can hold or count one particular read,
        // such as "readEntries:7".
        co_await Gate(*s_, "readEntries:" + after);
        if (s_->bdkFails)
            std::rethrow_exception(s_->bdkFails);
    }
    UiTask<FoundSession> resolveByName(std::shared_ptr<BdkClient>, std::string) override
    {
        co_await Gate(*s_, "resolveByName");
        if (s_->bdkFails)
            std::rethrow_exception(s_->bdkFails);
        co_return s_->resolved;
    }
    UiTask<SyncedHistory> coldSync(std::shared_ptr<BdkClient>, std::string, std::int64_t, std::int64_t) override
    {
        co_await Gate(*s_, "coldSync");
        if (s_->bdkFails)
            std::rethrow_exception(s_->bdkFails);
        co_return SyncedHistory{"7", "7"};
    }
    UiTask<void> checkBot(Bot bot) override
    {
        co_await Gate(*s_, "checkBot");
        refuseExisting(bot);
    }
    UiTask<void> addBot(Bot bot, std::string cursor, std::string maxSeq) override
    {
        co_await Gate(*s_, "addBot");
        // Checked again although checkBot may have passed, since the list can change between the
        // two calls or while this one waits.
        refuseExisting(bot);
        // Must come before the push below, which moves bot and with it the key read here.
        s_->cursors[bot.key] = Cursor{std::move(cursor), std::move(maxSeq), 0, std::nullopt};
        s_->bots.push_back(std::move(bot));
    }
    UiTask<bool> renameBot(std::string key, std::string name) override
    {
        co_await Gate(*s_, "renameBot");
        Bot* b = botOf(key);
        if (b)
            b->name = name;
        // False means that no bot has this key; nothing was changed then.
        co_return b != nullptr;
    }
    UiTask<bool> setStrict(std::string key, bool on) override
    {
        co_await Gate(*s_, "setStrict");
        Bot* b = botOf(key);
        if (b)
            b->strictEcho = on;
        co_return b != nullptr;
    }
    // Removes the bot and takes it off each live token. A token left without bots is retired, one
    // that still has some is narrowed, and the result lists the ids of both kinds.
    UiTask<std::optional<RevokedBot>> removeBot(std::string key) override
    {
        co_await Gate(*s_, "removeBot");
        // An unknown key ends the call here, before any token is touched.
        if (std::erase_if(s_->bots, [&](const Bot& b) { return b.key == key; }) == 0)
            co_return std::nullopt;
        RevokedBot out;
        for (auto& t : s_->tokens) {
            // Already retired tokens are skipped, so they are not reported a second time.
            if (t.state == TokenState::retired)
                continue;
            const auto before = t.bots.size();
            std::erase_if(t.bots, [&](const BotGrant& g) { return g.key == key; });
            // The size did not change, so this token never had the bot and belongs in neither
            // list.
            if (t.bots.size() == before)
                continue;
            // A token for kitchen and hall is narrowed when kitchen goes and retired when hall
            // goes too.
            if (t.bots.empty()) {
                t.state = TokenState::retired;
                out.retired.push_back(t.id);
            } else {
                out.narrowed.push_back(t.id);
            }
        }
        co_return out;
    }
    UiTask<bool> revokeToken(std::string id) override
    {
        co_await Gate(*s_, "revokeToken");
        // Retires a live token once; an unknown or already retired id gives false.
        for (auto& t : s_->tokens)
            if (t.id == id && t.state != TokenState::retired) {
                t.state = TokenState::retired;
                co_return true;
            }
        co_return false;
    }
    UiTask<void> dropDownloads(std::string tokenId) override
    {
        co_await Gate(*s_, "dropDownloads");
        s_->droppedDownloads.push_back(std::move(tokenId));
    }
    UiTask<void> dropAllDownloads() override
    {
        co_await Gate(*s_, "dropAllDownloads");
        ++s_->allDownloadsDropped;
    }
    UiTask<TSImport::Report> importLegacy(std::filesystem::path, std::set<std::string>, double,
                                          TSImport::PortTest) override
    {
        co_await Gate(*s_, "importLegacy");
        if (s_->importFails)
            std::rethrow_exception(s_->importFails);
        co_return *s_->importReport;
    }
    // Success leaves the Script as it is. A test that expects an empty host afterwards has to
    // clear the data itself.
    UiTask<void> reset(bool, std::filesystem::path) override
    {
        co_await Gate(*s_, "reset");
        if (s_->resetFails)
            std::rethrow_exception(s_->resetFails);
    }
    UiTask<void> usageTick(Settings settings, std::string app, Lang lang) override
    {
        co_await Gate(*s_, "usageTick");
        s_->ticks.push_back({std::move(settings), std::move(app), lang});
    }
    bool usageForcedOff() const override { return s_->usageForcedOff; }
    UiTask<std::optional<LatestRelease>> usageUpdate(std::string) override
    {
        co_await Gate(*s_, "usageUpdate");
        co_return s_->latest;
    }
    UiTask<bool> subscribe(std::string email, Lang) override
    {
        co_await Gate(*s_, "subscribe");
        // Noted before the answer, so a refused address is listed too.
        s_->subscribed.push_back(std::move(email));
        co_return !s_->subscribeRefused;
    }

private:
    // A clash in either the key or the session is enough: a new key for a session already in use
    // is refused as well.
    void refuseExisting(const Bot& bot) const
    {
        for (const auto& b : s_->bots)
            if (b.key == bot.key || b.sessionId == bot.sessionId)
                throw StoreError("bot exists");
    }

    // The pointer goes into the bots vector and is valid only until that changes, so callers use
    // it at once, with no co_await in between.
    Bot* botOf(const std::string& key)
    {
        const auto it = std::find_if(s_->bots.begin(), s_->bots.end(), [&](const Bot& b) { return b.key == key; });
        return it == s_->bots.end() ? nullptr : &*it;
    }

    // Shared ownership keeps the Script alive for as long as the model holds this backend, even if
    // the test lets go of it first.
    std::shared_ptr<Script> s_;
};

} // namespace velmora::test
