#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/housekeeping/ts_import_run.hpp"
#include "core/housekeeping/usage.hpp"
#include "core/store/bot.hpp"
#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/log.hpp"
#include "core/store/settings.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_record.hpp"
#include "core/store/token_store.hpp"
#include "core/shortcut/shortcut_maker.hpp"
#include "gateway/activity_record.hpp"
#include "gateway/downloads.hpp"
#include "gateway/gateway_status.hpp"
#include "ui/app_env.hpp"
#include "ui/model/ui_task.hpp"

namespace velmora {

class BdkClient;

// A session looked up by name: found, or just made by the lookup.
struct FoundSession {
    std::string sessionId;
    bool justCreated = false;
};

// A Shortcut for the maker on the core thread; the model has worked out its bots, profile and address.
struct MakeOrder {
    std::vector<Bot> bots;
    ShortcutProfile profile;
    std::string baseUrl;
    ShortcutKind kind = ShortcutKind::ask;
    std::optional<std::string> replaces;
    bool otherAccount = false;
    // Signs the file through ShortcutSigning's hook, which reads the consent again first; `signer`
    // is the launch environment's (empty: the system's signing tool).
    bool sign = false;
    AppEnv::SignFunction signer;
};

// Where a first whole read of a session's history ended.
struct SyncedHistory {
    std::string cursor;
    std::string maxSeq;
};

// What the app model asks of the gateway host: one main-thread task per call, each running on
// the core thread and bringing copies of values back. The host implements it for the app; tests
// implement it with a script that can hold a call until they release it.
class ModelBackend {
public:
    virtual ~ModelBackend() = default;

    // The gateway.
    virtual UiTask<GatewayStatus> start() = 0;
    virtual UiTask<void> stop() = 0;
    virtual UiTask<GatewayStatus> status() = 0;
    virtual UiTask<void> setKeepAwake(bool on) = 0;
    // The host's log function: any thread, never blocks, never fails.
    virtual void log(LogEvent event) = 0;

    // The stores. The three reloads fail when a changed file cannot be read.
    virtual UiTask<void> refreshConfig() = 0;
    virtual UiTask<void> refreshState() = 0;
    virtual UiTask<void> refreshTokens() = 0;
    virtual UiTask<Settings> settings() = 0;
    virtual UiTask<std::vector<Bot>> bots() = 0;
    virtual UiTask<std::optional<Cursor>> cursor(std::string key) = 0;
    virtual UiTask<std::vector<TokenInfo>> tokens() = 0;
    // Fails (TokenError) without an artifacts folder or for an id that is no token id.
    virtual UiTask<std::filesystem::path> artifactDir(std::string id) = 0;

    // Shortcut making and delivery.
    // Issues the token and writes (and signs) the file; on any failure nothing is kept and the
    // token is revoked.
    virtual UiTask<MadeShortcut> makeShortcut(MakeOrder order) = 0;
    // Grants an issued token these bots (under the configuration file's lock).
    virtual UiTask<void> setTokenBots(std::string id, std::vector<Bot> bots) = 0;
    // A one-time download link of a made Shortcut file.
    virtual UiTask<Downloads::Created> createLink(std::filesystem::path file, std::string name,
                                                  std::string tokenId) = 0;
    // Empties the activity database; fails when one of its files cannot be deleted.
    virtual UiTask<void> clearActivity() = 0;
    // Queues a record and writes it at once (developer seeding).
    virtual UiTask<void> addActivity(ActivityRecord record) = 0;

    // The API key: resolving fails when the saved key file cannot be read.
    virtual UiTask<std::optional<Credential>> resolveCredential() = 0;
    virtual UiTask<LoginStatus> loginStatus() = 0;
    virtual UiTask<std::int64_t> observeCredential(std::optional<Credential> credential) = 0;
    virtual UiTask<AcceptedState> credentialState() = 0;

    // The newest records, newest first; fails while the activity database is closed.
    virtual UiTask<std::vector<ActivityRecord>> recentActivity(std::int64_t limit) = 0;

    // Gateway settings: a partial update under the configuration file's lock.
    virtual UiTask<void> putSettings(SettingsPatch patch) = 0;

    // The saved key file and the verdict on the key in use.
    virtual UiTask<std::optional<std::string>> savedKey() = 0;
    virtual UiTask<void> saveKey(std::string key) = 0;
    // True when this call wrote the file (none existed).
    virtual UiTask<bool> saveKeyIfAbsent(std::string key) = 0;
    virtual UiTask<void> removeSavedKey() = 0;
    virtual UiTask<bool> recordVerdict(std::int64_t generation, bool accepted, bool onlyIfUnchecked) = 0;
    virtual UiTask<void> resetCredentialStatus() = 0;

    // The bot service through a client for one key; the client lives on the core thread and is
    // let go there.
    virtual UiTask<std::shared_ptr<BdkClient>> makeClient(std::string key, std::int64_t callTimeoutMs) = 0;
    // One read of a session's entries after `after`; the entries themselves are not needed.
    virtual UiTask<void> readEntries(std::shared_ptr<BdkClient> client, std::string sessionId, std::string after) = 0;
    virtual UiTask<FoundSession> resolveByName(std::shared_ptr<BdkClient> client, std::string name) = 0;
    virtual UiTask<SyncedHistory> coldSync(std::shared_ptr<BdkClient> client, std::string sessionId,
                                           std::int64_t maxPages, std::int64_t timeoutMs) = 0;

    // Bots and tokens. The Boolean answers are false when nothing has the key or id.
    virtual UiTask<void> checkBot(Bot bot) = 0;
    virtual UiTask<void> addBot(Bot bot, std::string cursor, std::string maxSeq) = 0;
    virtual UiTask<bool> renameBot(std::string key, std::string name) = 0;
    virtual UiTask<bool> setStrict(std::string key, bool on) = 0;
    virtual UiTask<std::optional<RevokedBot>> removeBot(std::string key) = 0;
    virtual UiTask<bool> revokeToken(std::string id) = 0;
    virtual UiTask<void> dropDownloads(std::string tokenId) = 0;
    virtual UiTask<void> dropAllDownloads() = 0;

    // Housekeeping on the data folder; the gateway is stopped meanwhile. Both block (file work,
    // `isListening`'s connection attempts) and run on a worker.
    virtual UiTask<TSImport::Report> importLegacy(std::filesystem::path from, std::set<std::string> keep, double now,
                                                  TSImport::PortTest isListening) = 0;
    virtual UiTask<void> reset(bool removeKey, std::filesystem::path userHome) = 0;

    // The usage client. A tick counts the answered questions of answeredLastWeek over the newest
    // answeredWindow records (none while the activity database is closed).
    virtual UiTask<void> usageTick(Settings settings, std::string app, Lang lang) = 0;
    // The environment forbids usage pings; fixed for the run, read without waiting.
    virtual bool usageForcedOff() const = 0;
    virtual UiTask<std::optional<LatestRelease>> usageUpdate(std::string current) = 0;
    virtual UiTask<bool> subscribe(std::string email, Lang lang) = 0;
};

// The questions a usage ping counts: of the newest `answeredWindow` records, those answered in the
// last 7 days before `nowMs`.
inline constexpr std::int64_t answeredWindow = 50;
std::int64_t answeredLastWeek(const std::vector<ActivityRecord>& newest, double nowMs);

} // namespace velmora
