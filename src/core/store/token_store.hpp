#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/json_file.hpp"
#include "core/store/token_record.hpp"

namespace velmora {

// What a new Shortcut token is issued for.
struct IssueRequest {
    std::vector<BotGrant> bots;
    std::string label;
    std::optional<std::string> replaces; // id of the token the new Shortcut replaces
    std::optional<std::string> siriLang;
    TokenKind kind = TokenKind::ask;
    std::optional<ShortcutMode> mode;
    bool uniqueLabel = false;  // refuse a label that a live Shortcut of this account already uses
    bool otherAccount = false; // the Shortcut is for another account: no label rule
};

// The new record's id and the token itself, which is shown once and never stored.
struct IssuedToken {
    std::string id;
    std::string token;
};

// What revoking a bot did to the tokens that granted it.
struct RevokedBot {
    std::vector<std::string> retired;  // left without grants
    std::vector<std::string> narrowed; // kept other grants

    bool operator==(const RevokedBot&) const = default;
};

// Owns tokens.json inside the process; lives on the core thread. Holds the records as last
// read or written and the file's fingerprint. Every change is a locked rewrite: under the
// file's sidecar lock the file is reread, changed, written whole and the Shortcuts folder
// swept, without suspending between the reread and the release.
class TokenStore {
public:
    using Clock = std::function<double()>;
    using Condition = std::function<bool()>;

    static constexpr std::size_t maxBots = 9;
    static constexpr double pendingTTLms = 604800000.0;
    static constexpr double artifactTTLms = 86400000.0;

    explicit TokenStore(std::filesystem::path file, std::optional<std::filesystem::path> artifactsDir = std::nullopt,
                        Clock now = {});

    const std::filesystem::path& file() const { return store_.file(); }
    const std::optional<std::filesystem::path>& artifactsDir() const { return artifactsDir_; }
    double now() const { return now_(); }
    const std::vector<TokenRecord>& records() const { return store_.data().tokens; }
    const std::string& fingerprint() const { return store_.fingerprint(); }

    // Reads the file now (missing: no records). On an error records and fingerprint stay.
    TokenStore& load();
    // Rereads only when the fingerprint changed.
    void refresh();

    // Issue and verification.
    asio::awaitable<IssuedToken> issue(IssueRequest request);
    // Active, or pending and either used or younger than pendingTTLms (reads the clock).
    bool usable(const TokenRecord& record) const;
    // Checks a presented token; every refusal is a result, only file and lock errors throw.
    // `sessionOf` (may be empty) tells a grant's bot's current session; `use` records a first use.
    asio::awaitable<VerifyResult> verify(std::optional<std::string> token, std::optional<std::string> bot,
                                         std::optional<std::string> session, TokenKind kind, SessionOf sessionOf,
                                         bool use);

    // Lifecycle.
    asio::awaitable<void> importRecords(std::vector<TokenRecord> records);
    // Activates a pending, usable token that holds `grant` (when given) if `condition` still
    // holds under the lock; retires the Shortcuts it replaces.
    asio::awaitable<bool> takeOver(std::string id, std::optional<BotGrant> grant, Condition condition);
    // Retires the never-used predecessors at the head of the new token's chain.
    asio::awaitable<void> supersedeUnused(std::string id);
    // Records the first answer here (this machine) or elsewhere.
    asio::awaitable<void> noteAnswer(std::string id, bool here);
    asio::awaitable<bool> revoke(std::string id);
    asio::awaitable<RevokedBot> revokeBot(std::string key);
    // Replaces a token's bots and carries the change into its pending successors.
    asio::awaitable<void> setBots(std::string id, std::vector<BotGrant> bots);
    bool isPendingUsable(std::string_view id);
    bool grants(std::string_view id, const BotGrant& grant);
    // Removes pending tokens never used within pendingTTLms; their ids in file order.
    asio::awaitable<std::vector<std::string>> expirePending();

    // Shortcut artifacts.
    // Sweeps the Shortcuts folder under the token file's lock without writing the file.
    asio::awaitable<std::vector<std::string>> cleanupArtifacts();
    std::filesystem::path artifactPath(std::string_view id, std::string_view ext) const;
    std::filesystem::path artifactDir(std::string_view id) const;

    // The records without their hashes, as in memory (callers refresh first).
    std::vector<TokenInfo> list() const;

    // Throws TokenError when the set has no bot, more than maxBots or a bot twice.
    static void checkSet(const std::vector<BotGrant>& bots);
    // `from` and the never-used predecessors it reaches; each id once, a loop ends the walk.
    static std::unordered_set<std::string>
    takeoverChain(const std::optional<std::string>& from,
                  const std::function<std::optional<std::string>(const std::string&)>& unusedReplaces);
    // The SHA-256 digest: 32 raw bytes, or 64 lowercase hex digits.
    static std::string sha256(std::string_view text);
    static std::string sha256Hex(std::string_view text);
    static bool constantTimeEqual(std::string_view a, std::string_view b);
    // Pairs of hex digits (either case) to bytes; empty when a pair is not hex; an odd last digit is ignored.
    static std::string bytesFromHex(std::string_view hex);

private:
    using Change = std::function<void(std::vector<TokenRecord>&)>;
    // The locked rewrite: lock, reread, change, write, sweep, release. A throwing change or
    // write puts the reread records back and leaves the file as it was.
    asio::awaitable<void> rewrite(Change change);
    // Reads the file now; the decoded hashes follow at their next use.
    void reread();
    // Record i's hash as bytes, decoded once per read or change of the records.
    std::string_view digest(std::size_t i);
    void activateRecord(std::size_t index);
    std::vector<std::string> sweepArtifacts() const;
    TokenRecord* find(std::string_view id);

    JsonFile<TokenFile> store_;
    std::optional<std::filesystem::path> artifactsDir_;
    Clock now_;
    // The decoded hashes side by side; record i's runs from digestEnds_[i - 1] (0 for the first) to digestEnds_[i].
    std::string digests_;
    std::vector<std::size_t> digestEnds_;
    bool digestsStale_ = true;
};

} // namespace velmora
