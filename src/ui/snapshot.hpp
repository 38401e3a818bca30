#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/lang.hpp"
#include "core/store/token_record.hpp"
#include "gateway/gateway_status.hpp"

namespace velmora {

struct Bot;
struct Settings;

// A configured bot as the interface shows it.
struct BotView {
    std::string key;
    std::string name;
    std::string sessionId;
    bool strictEcho = true;
    bool synced = false;  // the state store holds a session cursor for the key

    static BotView from(const Bot& bot, bool synced);
    const std::string& id() const { return key; }
    bool operator==(const BotView&) const = default;
};

// The API key in use: where it came from and the bot service's verdict on it.
struct CredentialView {
    CredentialSource source = CredentialSource::saved;
    AcceptedState access = AcceptedState::unchecked;

    bool operator==(const CredentialView&) const = default;
};

// One issued Shortcut token as the interface shows it.
struct TokenView {
    std::string id;
    std::vector<std::string> bots;  // the granted bot keys, in order
    TokenState state = TokenState::pending;
    std::string label;
    std::string siriLang{Langs::defaultSiriLang};
    TokenKind kind = TokenKind::ask;
    std::optional<ShortcutMode> mode;
    double createdAt = 0;
    std::optional<double> activatedAt;
    std::optional<std::string> replaces;
    bool hasFile = false;                 // a built file of a pending, never used token exists
    std::optional<std::string> builtFor;  // "host:port" the file was built for
    std::optional<double> usedAt;
    std::optional<double> answeredHereAt;
    std::optional<double> answeredElsewhereAt;
    bool otherAccount = false;

    // The store's record; `hasFile` and `builtFor` are what the refresh found out about its file.
    static TokenView from(const TokenInfo& info, bool hasFile, std::optional<std::string> builtFor);

    // The first granted bot, "" when there is none.
    std::string bot() const;
    // Called the gateway, but no answer has activated it yet.
    bool waitingForAnswer() const;
    bool operator==(const TokenView&) const = default;
};

// The interface's read-only picture of the stores, rebuilt by each refresh.
struct Snapshot {
    std::string siriLang{Langs::defaultSiriLang};
    Lang phoneLang = Lang::en;
    bool appleSigning = false;
    std::optional<CredentialView> credential;
    LoginStatus login = LoginStatus::none;
    std::vector<BotView> bots;
    std::vector<TokenView> tokens;
    std::string gatewayURL;
    std::optional<std::string> siriLangBefore;
    bool usageCounts = false;
    bool usageAsked = false;
    bool updateCheck = true;

    // The fields that come from the gateway settings: the Siri locale normalised to a known one,
    // the phone language (English unless the code names one), and the usage and update choices.
    void applySettings(const Settings& settings);

    // The first bot with the key; nullptr when none has it.
    const BotView* bot(std::string_view key) const;
    // The token with the id; nullptr when none has it.
    const TokenView* token(std::string_view id) const;
    // The tokens that are not retired, in order.
    std::vector<TokenView> liveTokens() const;

    // "http://<host>.local:<port>".
    static std::string gatewayAddress(std::string_view hostName, std::int64_t port);
    // The running gateway's port, else the launch option's, else the setting's.
    static std::int64_t gatewayPort(const std::optional<GatewayStatus>& status, std::optional<std::int64_t> optionPort,
                                    std::int64_t settingPort);

    bool operator==(const Snapshot&) const = default;
};

} // namespace velmora
