#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"

namespace velmora {

enum class TokenState { pending, active, retired };
// Which gateway endpoint a token serves.
enum class TokenKind { ask, probe, lab };
// How an ask token's Shortcut talks; legacy marks records converted from the earlier version.
enum class ShortcutMode { single, conversation, entry, legacy };

std::string_view text(TokenState state);
std::string_view text(TokenKind kind);
std::string_view text(ShortcutMode mode);
std::optional<TokenState> tokenStateFrom(std::string_view text);
std::optional<TokenKind> tokenKindFrom(std::string_view text);
std::optional<ShortcutMode> shortcutModeFrom(std::string_view text);

// A token id: 12 lowercase hex digits.
inline constexpr std::size_t tokenIdLength = 12;
bool isTokenId(std::string_view id);

// One bot a token may ask, for the session the grant was made for.
struct BotGrant {
    std::string key;
    std::string sessionId;

    bool operator==(const BotGrant&) const = default;
};

struct BotGrantHash {
    std::size_t operator()(const BotGrant& grant) const;
};

// A record without its hash, as listed to the app.
struct TokenInfo {
    std::string id;
    std::vector<BotGrant> bots;
    std::string label;
    TokenState state = TokenState::pending;
    double createdAt = 0;
    std::optional<double> activatedAt;
    std::optional<double> retiredAt;
    std::optional<double> usedAt;
    std::optional<std::string> replaces;
    std::optional<std::string> siriLang;
    std::optional<TokenKind> kind;
    std::optional<ShortcutMode> mode;
    std::optional<double> answeredHereAt;
    std::optional<double> answeredElsewhereAt;
    std::optional<bool> otherAccount;

    bool operator==(const TokenInfo&) const = default;
};

// One issued token: its listing form plus the SHA-256 hex of the token, which itself is never stored.
struct TokenRecord : TokenInfo {
    std::string hash;

    TokenKind effectiveKind() const { return kind.value_or(TokenKind::ask); }
    std::vector<std::string> botKeys() const;
    const TokenInfo& info() const { return *this; }

    bool operator==(const TokenRecord&) const = default;
};

// The outcome of a token check.
class VerifyResult {
public:
    enum class Case { ok, invalid, forbidden };

    // Invalid; asio's co_spawn needs a default value for a coroutine's result.
    VerifyResult() : VerifyResult(Case::invalid, std::nullopt, std::nullopt) {}

    static VerifyResult ok(TokenRecord record, std::optional<BotGrant> bot)
    {
        return VerifyResult(Case::ok, std::move(record), std::move(bot));
    }
    static VerifyResult invalid() { return VerifyResult(Case::invalid, std::nullopt, std::nullopt); }
    static VerifyResult forbidden() { return VerifyResult(Case::forbidden, std::nullopt, std::nullopt); }

    Case which() const { return case_; }
    bool isOK() const { return case_ == Case::ok; }
    // The record of ok; none otherwise.
    const std::optional<TokenRecord>& record() const { return record_; }
    // The grant chosen for the request (ok only; none when the request named no bot and several are live).
    const std::optional<BotGrant>& bot() const { return bot_; }

    bool operator==(const VerifyResult&) const = default;

private:
    VerifyResult(Case c, std::optional<TokenRecord> record, std::optional<BotGrant> bot)
        : case_(c), record_(std::move(record)), bot_(std::move(bot))
    {
    }
    Case case_;
    std::optional<TokenRecord> record_;
    std::optional<BotGrant> bot_;
};

// Error of the token store's rules; the sentence is shown to the user.
class TokenError : public Error {
public:
    using Error::Error;
};

// The content of tokens.json: the records in file order.
struct TokenFile {
    std::vector<TokenRecord> tokens;

    bool operator==(const TokenFile&) const = default;
};

void to_json(nlohmann::json& j, const BotGrant& grant);
void from_json(const nlohmann::json& j, BotGrant& grant);
void to_json(nlohmann::json& j, const TokenRecord& record);
void from_json(const nlohmann::json& j, TokenRecord& record);
void to_json(nlohmann::json& j, const TokenInfo& info);
void to_json(nlohmann::json& j, const TokenFile& file);
void from_json(const nlohmann::json& j, TokenFile& file);

// The key by which two Shortcut labels collide: NFC, white-space runs as one space, trimmed
// of spaces, lowercased.
std::string labelKey(std::string_view label);

using SessionOf = std::function<std::optional<std::string>(const std::string& botKey)>;

// Converts one token object of the earlier version's token file; none when it cannot be used.
std::optional<TokenRecord> migrateTypeScriptToken(const nlohmann::json& object, const SessionOf& sessionOf,
                                                  double now, bool bindSessionless);

} // namespace velmora
