#pragma once

#include <memory>

#include <QObject>

#include "ui/model/model_backend.hpp"

namespace velmora {

struct AppEnv;
struct AppPrefs;
class Home;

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

private:
    struct Core;
    std::unique_ptr<Core> core_;
    QObject guard_;  // results that arrive after this backend is gone resume nothing
};

} // namespace velmora
