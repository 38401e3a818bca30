#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store/bot.hpp"
#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/log.hpp"
#include "core/store/settings.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_record.hpp"
#include "gateway/activity_record.hpp"
#include "gateway/gateway_status.hpp"
#include "ui/model/ui_task.hpp"

namespace velmora {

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

    // The API key: resolving fails when the saved key file cannot be read.
    virtual UiTask<std::optional<Credential>> resolveCredential() = 0;
    virtual UiTask<LoginStatus> loginStatus() = 0;
    virtual UiTask<std::int64_t> observeCredential(std::optional<Credential> credential) = 0;
    virtual UiTask<AcceptedState> credentialState() = 0;

    // The newest records, newest first; fails while the activity database is closed.
    virtual UiTask<std::vector<ActivityRecord>> recentActivity(std::int64_t limit) = 0;
};

} // namespace velmora
