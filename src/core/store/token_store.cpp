/*
 * Issues, checks and retires tokens whose records live in one JSON file shared under a lock.
 * Changes go through rewrite(), which takes the lock, rereads the file, edits the records in
 * memory, saves them and sweeps the artifacts, so whatever was decided before the lock must be
 * checked again inside it. Verification compares hashes through a cache of decoded digests, marked
 * stale when the records may have changed. A pending token can name the one it replaces; takeover
 * makes it active and retires the tokens down that chain.
 */
#include "core/store/token_store.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <openssl/evp.h>

#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/random.hpp"
#include "core/store/shortcut_artifacts.hpp"
#include "core/text/hex.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

constexpr std::size_t tokenBytes = 32;
constexpr std::size_t idBytes = tokenIdLength / 2; // two hex digits a byte
// Only sizes the reservation in digest(); the real bounds come from digestEnds_, as a hash may
// decode to fewer bytes.
constexpr std::size_t sha256Bytes = 32;

// Compares key and session together, so the same bot under another session does not count as held.
bool holds(const std::vector<BotGrant>& bots, const BotGrant& grant)
{
    return std::find(bots.begin(), bots.end(), grant) != bots.end();
}

// True for an empty `grants`: a token without bots asks nothing of its successor.
bool holdsAll(const std::vector<BotGrant>& bots, const std::vector<BotGrant>& grants)
{
    return std::all_of(grants.begin(), grants.end(), [&](const BotGrant& g) { return holds(bots, g); });
}

// Ids are not forced to be unique, so the first in file order wins. The pointer goes into the
// vector and is lost when records are added, erased or reread.
TokenRecord* firstWithId(std::vector<TokenRecord>& records, std::string_view id)
{
    const auto it = std::find_if(records.begin(), records.end(), [&](const TokenRecord& r) { return r.id == id; });
    return it == records.end() ? nullptr : &*it;
}

void retire(TokenRecord& record, double at)
{
    record.state = TokenState::retired;
    record.retiredAt = at;
}

} // namespace

// An empty clock falls back to the system time in milliseconds; tests of age and the stored times
// all use this one clock.
TokenStore::TokenStore(std::filesystem::path file, std::optional<std::filesystem::path> artifactsDir, Clock now)
    : store_(std::move(file)), artifactsDir_(std::move(artifactsDir)), now_(now ? std::move(now) : Clock(FileUtil::nowMs))
{
}

TokenStore& TokenStore::load()
{
    reread();
    return *this;
}

void TokenStore::refresh()
{
    // The cache is dropped only when the store reports a reload, so repeated checks against an
    // unchanged file do not decode the hashes again.
    if (store_.refresh())
        digestsStale_ = true;
}

void TokenStore::reread()
{
    store_.load();
    digestsStale_ = true;
}

// Gives the decoded hash of record i, rebuilding the cache for all records if it is stale. Digests
// lie back to back in one string, with the end of each noted: with three records whose second hash
// is not hex, the ends are 32, 32 and 64, so record 1 gets an empty view and record 2 the bytes
// from 32 to 64. The view lasts until the next rebuild.
std::string_view TokenStore::digest(std::size_t i)
{
    if (digestsStale_) {
        digests_.clear();
        digestEnds_.clear();
        digests_.reserve(records().size() * sha256Bytes);
        digestEnds_.reserve(records().size());
        for (const auto& r : records()) {
            digests_ += bytesFromHex(r.hash);
            digestEnds_.push_back(digests_.size());
        }
        digestsStale_ = false;
    }
    const std::size_t begin = i == 0 ? 0 : digestEnds_[i - 1];
    return std::string_view(digests_).substr(begin, digestEnds_[i] - begin);
}

TokenRecord* TokenStore::find(std::string_view id)
{
    return firstWithId(store_.data().tokens, id);
}

// Runs `change` on freshly read records under the file lock; each editing method here goes through
// it. Pointers into the records taken before the call are not valid after it, because the reread
// replaces the data. To abandon an edit `change` throws; returning early still writes the file.
asio::awaitable<void> TokenStore::rewrite(Change change)
{
    auto lock = co_await FileLock::acquire(file(), FileLock::storeTimeoutMs);
    // From the reread to the release nothing suspends. A read error leaves records and
    // fingerprint as they were; the lock goes with the frame.
    reread();
    // A full copy, since `change` may have edited several records before it throws.
    const auto before = store_.data();
    try {
        change(store_.data().tokens);
        // Written even when nothing changed.
        store_.save();
    } catch (...) {
        // A failed change or save puts the memory back to what was read, so that later checks do
        // not see an edit that never reached the file.
        store_.data() = before;
        digestsStale_ = true;
        throw;
    }
    digestsStale_ = true;
    // Runs after the save and still under the lock, so the sweep works from the records just
    // written.
    sweepArtifacts();
    lock.release();
}

// Issue and verification.

void TokenStore::checkSet(const std::vector<BotGrant>& bots)
{
    if (bots.empty())
        throw TokenError("a Shortcut needs at least one bot");
    if (bots.size() > maxBots)
        throw TokenError("a Shortcut can answer for at most " + std::to_string(maxBots) + " bots");
    // Compares keys only: the same bot under two sessions is refused too, because verify() looks a
    // grant up by key and would find only the first.
    for (std::size_t i = 0; i < bots.size(); ++i)
        for (std::size_t j = i + 1; j < bots.size(); ++j)
            if (bots[i].key == bots[j].key)
                throw TokenError("a bot appears twice in this Shortcut's set");
}

// Collects the ids a new token would take over, starting with `from` itself. If B is pending,
// unused and replaces the active A, then starting at B gives {B, A}: the callback yields A for B
// and none for A. A failed insert means the id was met before, which ends a loop in the links.
std::unordered_set<std::string>
TokenStore::takeoverChain(const std::optional<std::string>& from,
                          const std::function<std::optional<std::string>(const std::string&)>& unusedReplaces)
{
    std::unordered_set<std::string> chain;
    std::optional<std::string> current = from;
    while (current && chain.insert(*current).second)
        current = unusedReplaces(*current);
    return chain;
}

std::string TokenStore::sha256(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw Error("SHA-256 is not available");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string TokenStore::sha256Hex(std::string_view text)
{
    return Random::toHex(sha256(text));
}

// Different lengths return at once. Two 32-byte digests are compared as four 8-byte words, which
// leaves nothing for the byte loop at the end.
bool TokenStore::constantTimeEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Every byte is compared whatever differs where, a word at a time: the time tells nothing of the
    // content. The empty asm keeps the compiler from ending the loop at a difference.
    std::uint64_t diff = 0;
    std::size_t i = 0;
    for (; i + sizeof diff <= a.size(); i += sizeof diff) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        // Copied with memcpy because the bytes of a view need not be aligned for a 64-bit read.
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        diff |= x ^ y;
        asm volatile("" : "+r"(diff));
    }
    for (; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
        asm volatile("" : "+r"(diff));
    }
    return diff == 0;
}

// Each pair of digits gives one byte: "ab" is 10 * 16 + 11 = 171. One character that is not hex
// empties the whole result, and an empty digest never equals a 32-byte one, so a record with a
// malformed hash matches no token. An odd last digit is ignored.
std::string TokenStore::bytesFromHex(std::string_view hex)
{
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = Hex::value(static_cast<unsigned char>(hex[i]));
        const int low = Hex::value(static_cast<unsigned char>(hex[i + 1]));
        if (high < 0 || low < 0)
            return {};
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

bool TokenStore::usable(const TokenRecord& record) const
{
    switch (record.state) {
    case TokenState::active:
        return true;
    case TokenState::pending:
        // A pending token that has been used once no longer expires. An unused one stops being
        // usable at exactly pendingTTLms of age, the same limit at which expirePending() removes
        // it.
        return record.usedAt.has_value() || now_() - record.createdAt < pendingTTLms;
    case TokenState::retired:
        break;
    }
    return false;
}

// Stores a new pending record and returns the id with the token itself. Only the hash is kept, so
// this result is the one chance to hand the token out. The rules on replacing and labels are
// checked under the lock, against the records as they are then.
asio::awaitable<IssuedToken> TokenStore::issue(IssueRequest request)
{
    checkSet(request.bots);
    // It could not be written: refused before the lock, not by the file's encoder under it.
    if (!Text::isValidUtf8(request.label))
        throw TokenError("a Shortcut label must be valid UTF-8 text");
    IssuedToken issued{Random::hex(idBytes), Random::base64url(tokenBytes)};
    const double createdAt = now_();

    co_await rewrite([&](std::vector<TokenRecord>& records) {
        std::unordered_set<std::string> chain;
        bool otherAccount = request.otherAccount;
        if (request.replaces) {
            const std::string& old = *request.replaces;
            const TokenRecord* replaced = firstWithId(records, old);
            if (replaced == nullptr || !usable(*replaced))
                throw TokenError("cannot replace " + old + ": no such usable token");
            if (replaced->effectiveKind() != request.kind)
                throw TokenError("cannot replace " + old +
                                 ": test Shortcuts and voice Shortcuts never replace each other");
            // A successor must cover each grant of the token it replaces, session included,
            // otherwise the takeover would silently cut off a bot.
            for (const auto& grant : replaced->bots)
                if (!holds(request.bots, grant))
                    throw TokenError("cannot replace " + old + ": it answers for bot \"" + grant.key +
                                     "\", which the new Shortcut does not");
            // Tokens the new one will take over may share its label, as they are due to retire.
            // Only pending, unused tokens pass the chain on; a used or active one is the last
            // member.
            chain = takeoverChain(old, [&](const std::string& id) -> std::optional<std::string> {
                const auto it = std::find_if(records.begin(), records.end(), [&](const TokenRecord& r) {
                    return r.id == id && r.state == TokenState::pending && !r.usedAt;
                });
                return it == records.end() ? std::nullopt : it->replaces;
            });
            // A replacement inherits the mark, which also frees it from the label check below.
            otherAccount = otherAccount || replaced->otherAccount.value_or(false);
        }
        if (request.uniqueLabel && !otherAccount) {
            const std::string key = labelKey(request.label);
            for (const auto& r : records) {
                // Retired tokens and those marked otherAccount do not block a label.
                if (r.state == TokenState::retired || r.otherAccount.value_or(false) || chain.contains(r.id))
                    continue;
                if (labelKey(r.label) == key)
                    throw TokenError("Another of your Velmora Shortcuts (token " + r.id + ") already uses \"" +
                                     request.label + "\". Siri can't tell them apart. Revoke it first, or replace it.");
            }
        }
        TokenRecord record;
        record.id = issued.id;
        record.hash = sha256Hex(issued.token);
        record.bots = request.bots;
        record.label = request.label;
        record.state = TokenState::pending;
        record.createdAt = createdAt;
        record.replaces = request.replaces;
        record.siriLang = request.siriLang;
        // The default kind is left unset, in line with effectiveKind(), which reads an unset kind
        // as ask.
        if (request.kind != TokenKind::ask)
            record.kind = request.kind;
        record.mode = request.mode;
        if (otherAccount)
            record.otherAccount = true;
        records.push_back(std::move(record));
    });
    co_return issued;
}

// Finds the record by digest, picks the grant, and records the first use if asked to. Gives
// forbidden when the token is valid but lacks the named bot, and invalid for an unknown or
// unusable token, another kind, or a session that is no longer current.
asio::awaitable<VerifyResult> TokenStore::verify(std::optional<std::string> token, std::optional<std::string> bot,
                                                 std::optional<std::string> session, TokenKind kind,
                                                 SessionOf sessionOf, bool use)
{
    refresh();
    const std::string presented = sha256(token.value_or(""));

    // Every record is examined, so the time taken does not tell where a match was; a later
    // matching record wins.
    const TokenRecord* match = nullptr;
    for (std::size_t i = 0; i < records().size(); ++i) {
        const bool equal = constantTimeEqual(digest(i), presented);
        if (equal && usable(records()[i]))
            match = &records()[i];
    }
    if (match == nullptr || match->effectiveKind() != kind)
        co_return VerifyResult::invalid();
    // A copy, because the rewrite below rereads the file and would leave `match` dangling.
    const TokenRecord candidate = *match;

    // A grant is live while its bot's current session is the one it was made for. A bot with no
    // session compares unequal and is not live; without a callback each grant counts as live.
    const auto live = [&](const BotGrant& g) { return !sessionOf || sessionOf(g.key) == g.sessionId; };
    std::optional<BotGrant> chosen;
    if (bot) {
        const auto it = std::find_if(candidate.bots.begin(), candidate.bots.end(),
                                     [&](const BotGrant& g) { return g.key == *bot; });
        if (it == candidate.bots.end())
            co_return VerifyResult::forbidden();
        if (!live(*it) || (session && *session != it->sessionId))
            co_return VerifyResult::invalid();
        chosen = *it;
    } else if (candidate.bots.size() == 1) {
        if (!live(candidate.bots.front()))
            co_return VerifyResult::invalid();
        // With a single grant the bot need not be named. With several, the request passes if at
        // least one is live, but `chosen` stays empty.
        chosen = candidate.bots.front();
    } else if (std::none_of(candidate.bots.begin(), candidate.bots.end(), live)) {
        co_return VerifyResult::invalid();
    }

    // Only the first use of a pending token needs a write. Active or already used tokens, calls
    // without `use`, and requests with no chosen bot return without taking the lock.
    if (!(candidate.state == TokenState::pending && !candidate.usedAt && use && chosen))
        co_return VerifyResult::ok(candidate, chosen);

    std::optional<TokenRecord> used;
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        TokenRecord* r = firstWithId(records, candidate.id);
        // The token may have been revoked, narrowed or expired while this waited for the lock;
        // `used` then stays empty and the answer becomes invalid.
        if (r == nullptr || !holds(r->bots, *chosen) || !usable(*r))
            return;
        if (r->state == TokenState::pending && !r->usedAt)
            r->usedAt = now_();
        // Takes the record as just read and stamped, so the caller does not get the older
        // candidate.
        used = *r;
    });
    if (!used)
        co_return VerifyResult::invalid();
    co_return VerifyResult::ok(std::move(*used), chosen);
}

// Lifecycle.

asio::awaitable<void> TokenStore::importRecords(std::vector<TokenRecord> imported)
{
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        // Checked after the reread, so records written by someone else in the meantime are not
        // overwritten.
        if (!records.empty())
            throw TokenError("the token store is not empty");
        records = std::move(imported);
    });
}

// Must run inside rewrite(), as it edits the stored records by index and does not save. If C
// replaces B and B replaces A, activating C retires B and then A. The walk stops at a token that
// is missing, already retired, or holds a grant C lacks, and leaves that one and all below it
// alone.
void TokenStore::activateRecord(std::size_t index)
{
    auto& records = store_.data().tokens;
    const double at = now_();
    TokenRecord& r = records[index];
    r.state = TokenState::active;
    r.activatedAt = at;
    if (!r.usedAt)
        r.usedAt = at;

    const std::vector<BotGrant> grants = r.bots;
    // Remembers the ids passed, so links that form a loop end the walk and the new token cannot
    // retire itself.
    std::unordered_set<std::string> met{r.id};
    std::optional<std::string> next = r.replaces;
    while (next && !met.contains(*next)) {
        TokenRecord* old = firstWithId(records, *next);
        if (old == nullptr || old->state == TokenState::retired || !holdsAll(grants, old->bots))
            break;
        met.insert(*next);
        retire(*old, at);
        next = old->replaces;
    }
}

// Returns false, with the token unchanged, if it is no longer pending and usable, lacks the given
// grant, or the condition says no. Without a grant or a condition that test is skipped.
asio::awaitable<bool> TokenStore::takeOver(std::string id, std::optional<BotGrant> grant, Condition condition)
{
    bool taken = false;
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        TokenRecord* r = firstWithId(records, id);
        if (r == nullptr || r->state != TokenState::pending || !usable(*r))
            return;
        if (grant && !holds(r->bots, *grant))
            return;
        // Asked last, under the lock, so a caller that went meanwhile leaves the token pending.
        if (condition && !condition())
            return;
        // activateRecord() wants an index; r points into this same vector, so the difference is
        // its position.
        activateRecord(static_cast<std::size_t>(r - records.data()));
        taken = true;
    });
    co_return taken;
}

// Retires unused pending tokens directly below `id` and links it past them. If N replaces B and B
// replaces the active A, B is retired and N then replaces A, provided A is usable and N holds all
// its grants; otherwise N replaces nothing. The next round sees that A is not pending and stops.
asio::awaitable<void> TokenStore::supersedeUnused(std::string id)
{
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        TokenRecord* n = firstWithId(records, id);
        if (n == nullptr || n->state != TokenState::pending)
            return;
        const double at = now_();
        std::unordered_set<std::string> met{n->id};
        while (n->replaces && !met.contains(*n->replaces)) {
            TokenRecord* old = firstWithId(records, *n->replaces);
            if (old == nullptr || old->state != TokenState::pending || old->usedAt)
                break;
            met.insert(old->id);
            retire(*old, at);
            const TokenRecord* below = old->replaces ? firstWithId(records, *old->replaces) : nullptr;
            if (below != nullptr && usable(*below) && holdsAll(n->bots, below->bots))
                n->replaces = below->id;
            else
                n->replaces.reset();
        }
    });
}

asio::awaitable<void> TokenStore::noteAnswer(std::string id, bool here)
{
    // Returns a reference to the field itself, so the same lambda serves both the test and the
    // assignment.
    const auto slot = [here](TokenRecord& r) -> std::optional<double>& {
        return here ? r.answeredHereAt : r.answeredElsewhereAt;
    };
    refresh();
    TokenRecord* r = find(id);
    // Later answers of the same kind neither lock nor write.
    if (r == nullptr || slot(*r))
        co_return;
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        // Looked up and tested again: another writer may have noted the answer or removed the
        // record before the lock was taken.
        if (TokenRecord* again = firstWithId(records, id); again != nullptr && !slot(*again))
            slot(*again) = now_();
    });
}

asio::awaitable<bool> TokenStore::revoke(std::string id)
{
    bool found = false;
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        if (TokenRecord* r = firstWithId(records, id)) {
            retire(*r, now_());
            found = true;
        }
    });
    co_return found;
}

// Removes the bot from each token not yet retired, whatever session it was granted for. Revoking x
// turns a token for {x, y} into one for {y}, listed as narrowed, while a token for {x} alone is
// retired.
asio::awaitable<RevokedBot> TokenStore::revokeBot(std::string key)
{
    RevokedBot result;
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        result = RevokedBot();
        const double at = now_();
        for (auto& r : records) {
            if (r.state == TokenState::retired)
                continue;
            const auto gone = std::remove_if(r.bots.begin(), r.bots.end(), [&](const BotGrant& g) { return g.key == key; });
            if (gone == r.bots.end())
                continue;
            r.bots.erase(gone, r.bots.end());
            if (r.bots.empty()) {
                retire(r, at);
                result.retired.push_back(r.id);
            } else {
                result.narrowed.push_back(r.id);
            }
        }
    });
    co_return result;
}

// Replaces the bot set of a usable ask token and carries the difference over to the pending tokens
// that would succeed it, so they still cover it at takeover. A broken rule throws, and rewrite()
// then restores every record.
asio::awaitable<void> TokenStore::setBots(std::string id, std::vector<BotGrant> bots)
{
    checkSet(bots);
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        TokenRecord* edited = firstWithId(records, id);
        if (edited == nullptr || !usable(*edited))
            throw TokenError("no such usable token: " + id);
        if (edited->kind && *edited->kind != TokenKind::ask)
            throw TokenError("test Shortcuts have no bot set to edit");
        // The reverse side of the rule in issue(): a pending token may not drop a grant that the
        // token it replaces still serves.
        if (edited->state == TokenState::pending && edited->replaces) {
            const std::string& replaced = *edited->replaces;
            const auto live = std::find_if(records.begin(), records.end(),
                                           [&](const TokenRecord& r) { return r.id == replaced && usable(r); });
            if (live != records.end())
                for (const auto& grant : live->bots)
                    if (!holds(bots, grant))
                        throw TokenError("this Shortcut replaces token " + replaced + ", which answers for bot \"" +
                                         grant.key + "\"; drop it there first");
        }

        // Grants compare with their session, so renewing a bot from session s1 to s2 counts as one
        // removed and one added.
        std::vector<BotGrant> added;
        std::vector<BotGrant> removed;
        for (const auto& g : bots)
            if (!holds(edited->bots, g))
                added.push_back(g);
        for (const auto& g : edited->bots)
            if (!holds(bots, g))
                removed.push_back(g);

        // Pending successors, level by level down every chain that replaces the edited token.
        std::vector<std::size_t> successors;
        std::unordered_set<std::string> ids{id};
        // Each round finds the tokens that replace one from the round before. Indexes already
        // collected are skipped, so a loop of links ends with an empty level.
        for (;;) {
            std::vector<std::size_t> level;
            for (std::size_t i = 0; i < records.size(); ++i) {
                const TokenRecord& r = records[i];
                if (r.replaces && ids.contains(*r.replaces) && r.state == TokenState::pending && usable(r) &&
                    std::find(successors.begin(), successors.end(), i) == successors.end())
                    level.push_back(i);
            }
            if (level.empty())
                break;
            ids.clear();
            for (std::size_t i : level) {
                successors.push_back(i);
                ids.insert(records[i].id);
            }
        }

        // Applies the difference instead of copying the set, so a successor keeps its extra bots.
        // When {x, y} becomes {x, z}, a successor with {x, y, w} gets {x, w, z}. The new set may
        // exceed maxBots or hold a key twice, hence checkSet() on each before one is assigned.
        std::vector<std::vector<BotGrant>> changed;
        for (std::size_t i : successors) {
            std::vector<BotGrant> next;
            for (const auto& g : records[i].bots)
                if (!holds(removed, g))
                    next.push_back(g);
            for (const auto& g : added)
                if (!holds(records[i].bots, g))
                    next.push_back(g);
            checkSet(next);
            changed.push_back(std::move(next));
        }
        for (std::size_t k = 0; k < successors.size(); ++k)
            records[successors[k]].bots = std::move(changed[k]);
        edited->bots = std::move(bots);
    });
}

// Refreshes first, so a takeover or revocation written by another process is noticed.
bool TokenStore::isPendingUsable(std::string_view id)
{
    refresh();
    const TokenRecord* r = find(id);
    return r != nullptr && r->state == TokenState::pending && usable(*r);
}

bool TokenStore::grants(std::string_view id, const BotGrant& grant)
{
    refresh();
    const TokenRecord* r = find(id);
    return r != nullptr && usable(*r) && holds(r->bots, grant);
}

asio::awaitable<std::vector<std::string>> TokenStore::expirePending()
{
    std::vector<std::string> expired;
    co_await rewrite([&](std::vector<TokenRecord>& records) {
        expired.clear();
        const double now = now_();
        // Only the expired records themselves go: another record that happens to share an id stays.
        const auto stale = [&](const TokenRecord& r) {
            return r.state == TokenState::pending && !r.usedAt && now - r.createdAt >= pendingTTLms;
        };
        for (const auto& r : records)
            if (stale(r))
                expired.push_back(r.id);
        // Uses the same `now` as the loop above, so the ids returned are exactly those of the
        // records erased.
        records.erase(std::remove_if(records.begin(), records.end(), stale), records.end());
    });
    co_return expired;
}

// Shortcut artifacts.

std::vector<std::string> TokenStore::sweepArtifacts() const
{
    if (!artifactsDir_)
        return {};
    try {
        return ShortcutArtifacts::sweep(*artifactsDir_, records(), now_(), artifactTTLms);
    } catch (...) {
        // A clock that throws: the sweep never fails a rewrite that already succeeded.
        return {};
    }
}

// Takes the lock and rereads although no record is written, so the sweep is judged by the current
// records and not by an older copy in memory.
asio::awaitable<std::vector<std::string>> TokenStore::cleanupArtifacts()
{
    if (!artifactsDir_)
        co_return std::vector<std::string>{};
    auto lock = co_await FileLock::acquire(file(), FileLock::storeTimeoutMs);
    reread();
    auto removed = sweepArtifacts();
    lock.release();
    co_return removed;
}

std::filesystem::path TokenStore::artifactPath(std::string_view id, std::string_view ext) const
{
    if (!artifactsDir_)
        throw TokenError("no artifacts dir");
    return ShortcutArtifacts::pathFor(*artifactsDir_, id, ext);
}

std::filesystem::path TokenStore::artifactDir(std::string_view id) const
{
    if (!artifactsDir_)
        throw TokenError("no artifacts dir");
    return ShortcutArtifacts::dirFor(*artifactsDir_, id);
}

// Copies the TokenInfo part of each record, which leaves the hash out. It does not refresh, so it
// shows the records as last read.
std::vector<TokenInfo> TokenStore::list() const
{
    std::vector<TokenInfo> out;
    out.reserve(records().size());
    for (const auto& r : records())
        out.push_back(r.info());
    return out;
}

} // namespace velmora
