#pragma once

#include <memory>

#include <QObject>

#include "core/store/home.hpp"
#include "ui/model/model_backend.hpp"

namespace velmora {

struct AppEnv;
struct AppPrefs;

// The model's host: the gateway host on a core thread of its own, reached through onCore. Every
// value crosses as a copy; the host and its stores never leave the core thread.
class HostBackend final : public ModelBackend {
public:
    HostBackend(const Home& home, const AppEnv& env, const AppPrefs& prefs);

    // Which transport the usage client gets: an injected one in every mode; the web service's
    // only in a normal run on the default data folder; otherwise one that is never connected.
    enum class UsageNet { injected, ephemeral, offline };
    static UsageNet usageNet(const AppEnv& env);
    // Stops the gateway if it still runs, lets the host go on the core thread, then joins it.
    ~HostBackend() override;

    UiTask<GatewayStatus> start() override;
    UiTask<void> stop() override;
    UiTask<GatewayStatus> status() override;
    UiTask<void> setKeepAwake(bool on) override;
    void log(LogEvent event) override;

    UiTask<void> refreshConfig() override;
    UiTask<void> refreshState() override;
    UiTask<void> refreshTokens() override;
    UiTask<Settings> settings() override;
    UiTask<std::vector<Bot>> bots() override;
    UiTask<std::optional<Cursor>> cursor(std::string key) override;
    UiTask<std::vector<TokenInfo>> tokens() override;
    UiTask<std::filesystem::path> artifactDir(std::string id) override;

    UiTask<std::optional<Credential>> resolveCredential() override;
    UiTask<LoginStatus> loginStatus() override;
    UiTask<std::int64_t> observeCredential(std::optional<Credential> credential) override;
    UiTask<AcceptedState> credentialState() override;

    UiTask<std::vector<ActivityRecord>> recentActivity(std::int64_t limit) override;

    UiTask<void> putSettings(SettingsPatch patch) override;
    UiTask<std::optional<std::string>> savedKey() override;
    UiTask<void> saveKey(std::string key) override;
    UiTask<bool> saveKeyIfAbsent(std::string key) override;
    UiTask<void> removeSavedKey() override;
    UiTask<bool> recordVerdict(std::int64_t generation, bool accepted, bool onlyIfUnchecked) override;
    UiTask<void> resetCredentialStatus() override;
    UiTask<std::shared_ptr<BdkClient>> makeClient(std::string key, std::int64_t callTimeoutMs) override;
    UiTask<void> readEntries(std::shared_ptr<BdkClient> client, std::string sessionId, std::string after) override;
    UiTask<FoundSession> resolveByName(std::shared_ptr<BdkClient> client, std::string name) override;
    UiTask<SyncedHistory> coldSync(std::shared_ptr<BdkClient> client, std::string sessionId, std::int64_t maxPages,
                                   std::int64_t timeoutMs) override;
    UiTask<void> checkBot(Bot bot) override;
    UiTask<void> addBot(Bot bot, std::string cursor, std::string maxSeq) override;
    UiTask<bool> renameBot(std::string key, std::string name) override;
    UiTask<bool> setStrict(std::string key, bool on) override;
    UiTask<std::optional<RevokedBot>> removeBot(std::string key) override;
    UiTask<bool> revokeToken(std::string id) override;
    UiTask<void> dropDownloads(std::string tokenId) override;
    UiTask<void> dropAllDownloads() override;
    UiTask<TSImport::Report> importLegacy(std::filesystem::path from, std::set<std::string> keep, double now,
                                          TSImport::PortTest isListening) override;
    UiTask<void> reset(bool removeKey, std::filesystem::path userHome) override;
    UiTask<void> usageTick(Settings settings, std::string app, Lang lang) override;
    bool usageForcedOff() const override { return usageForcedOff_; }
    UiTask<std::optional<LatestRelease>> usageUpdate(std::string current) override;
    UiTask<bool> subscribe(std::string email, Lang lang) override;

    // Shortcut making and delivery.
    UiTask<MadeShortcut> makeShortcut(MakeOrder order) override;
    UiTask<void> setTokenBots(std::string id, std::vector<Bot> bots) override;
    UiTask<Downloads::Created> createLink(std::filesystem::path file, std::string name, std::string tokenId) override;
    UiTask<void> clearActivity() override;
    UiTask<void> addActivity(ActivityRecord record) override;

private:
    struct Core;
    std::shared_ptr<Core> core_;  // shared only with the deleters of the clients handed out
    Home home_;
    bool usageForcedOff_ = false;
    QObject guard_;  // results that arrive after this backend is gone resume nothing
};

} // namespace velmora
