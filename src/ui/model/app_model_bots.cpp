/*
 * Carries out changes to the bot list and its tokens as coroutines that work through backend_. The
 * adding paths converge: addByName and createBot find a session with lookUp while addBySession
 * takes its id directly, then newBot builds the Bot and syncAndAdd fetches its history and stores
 * it. Each action does its work in a lambda passed to run() and awaits refresh() afterwards. A
 * step refuses by throwing AppError with a short code such as "taken" or "not-found". Removing a
 * bot or revoking a token also drops the related downloads and entries in builds_.
 */
#include "ui/model/app_model.hpp"

#include <utility>

#include "core/bot/bdk_error.hpp"
#include "core/text/text.hpp"
#include "ui/app_error.hpp"

// Adding, creating, renaming, switching and removing bots, and revoking Shortcut tokens.
namespace velmora {

namespace {

bool isAsciiDigits(std::string_view text)
{
    // Without this check an empty string would pass, since the loop would find nothing to reject.
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Names compare ignoring letter case and character width (full-width letters are the letters).
bool sameName(std::string_view a, std::string_view b)
{
    // NFKC turns full-width letters into ASCII first, so that case folding then sees the same
    // letters on both sides.
    return Text::foldCase(Text::nfkc(a)) == Text::foldCase(Text::nfkc(b));
}

void logSetup(ModelBackend& host, std::string action, std::optional<std::string> outcome = std::nullopt)
{
    LogEvent event{{"event", "setup"}, {"action", std::move(action)}};
    // With no outcome the field is left out of the event rather than logged empty.
    if (outcome)
        event.emplace("outcome", std::move(*outcome));
    host.log(std::move(event));
}

constexpr std::size_t maxSessionIdLength = 40;
constexpr std::size_t maxKeyLength = 32;

} // namespace

std::string AppModel::cleanName(std::string_view name)
{
    std::string trimmed = Text::trim(name);
    // Counted in graphemes after trimming, so an accented letter made of two code points counts
    // once and outer spaces don't use up the limit.
    const auto length = Text::graphemeCount(trimmed);
    if (length == 0 || length > Bot::maxNameLength)
        throw AppError("name");
    return trimmed;
}

// Builds a readable key from the name, or falls back to one made from the session id when the name
// yields nothing valid or its key is taken. For example "Zoë Bot!" decomposes to "zoe", a
// combining mark, " bot!", which gives "zoe-bot-" and, once trimmed, "zoe-bot".
std::string AppModel::deriveKey(std::string_view name, std::string_view sessionId, const std::set<std::string>& taken)
{
    // Lower case, then compatibility decomposition: full-width letters become ASCII and accents
    // separate from their letters. Every run of anything but a-z and 0-9 (every byte of a
    // non-ASCII character included) becomes one "-".
    const std::string decomposed = Text::nfkd(Text::lower(name));
    std::string key;
    bool inRun = false;
    for (const char c : decomposed) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key += c;
            inRun = false;
        } else if (!inRun) {
            key += '-';
            inRun = true;
        }
    }
    // A name without ASCII letters or digits leaves only "-" here, so the key becomes empty and
    // the fallback is used.
    const auto first = key.find_first_not_of('-');
    key = first == std::string::npos ? std::string() : key.substr(first, key.find_last_not_of('-') - first + 1);
    key = key.substr(0, maxKeyLength);
    // The cut at maxKeyLength can land just after a "-", so the end has to be trimmed a second
    // time.
    while (!key.empty() && key.back() == '-')
        key.pop_back();

    const std::string fallback = ("bot-" + std::string(sessionId)).substr(0, maxKeyLength);
    for (const auto& candidate : {key, fallback})
        if (!candidate.empty() && Bot::isValidKey(candidate) && !taken.contains(candidate))
            return candidate;
    return fallback;
}

// Syncs before storing, because addBot needs the cursor and highest sequence number from the sync.
// If the sync fails, addBot is not reached.
UiTask<void> AppModel::syncAndAdd(Bot bot, Bdk bdk)
{
    std::optional<SyncedHistory> sync;
    // co_await is not allowed inside a catch handler, so the exception is kept here and dealt with
    // after the block, where recordVerdict can be awaited.
    std::exception_ptr failure;
    try {
        sync = co_await backend_->coldSync(bdk.client, bot.sessionId, coldSyncPages, coldSyncMs);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Failures that are not BDK errors skip both the verdict and the log and are simply
        // rethrown. Only an auth failure records a negative verdict; other BDK kinds say nothing
        // about the credentials.
        if (const auto kind = bdkKind(failure)) {
            if (*kind == BdkError::Kind::auth)
                co_await backend_->recordVerdict(bdk.generation, false, false);
            logSetup(*backend_, "bot-add", std::string(rawValue(*kind)));
        }
        std::rethrow_exception(failure);
    }
    co_await backend_->recordVerdict(bdk.generation, true, false);
    bool stored = true;
    try {
        // Anything thrown here is logged as "conflict" and reaches the caller as "taken".
        co_await backend_->addBot(bot, sync->cursor, sync->maxSeq);
    } catch (...) {
        stored = false;
    }
    if (!stored) {
        logSetup(*backend_, "bot-add", "conflict");
        throw AppError("taken");
    }
    logSetup(*backend_, "bot-add", "ok");
}

// Records a verdict only for an auth failure. After a success the caller must see to it, either
// directly or through syncAndAdd.
UiTask<FoundSession> AppModel::lookUp(const Bdk& bdk, std::string name)
{
    std::optional<FoundSession> resolved;
    std::exception_ptr failure;
    try {
        resolved = co_await backend_->resolveByName(bdk.client, std::move(name));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (bdkKind(failure) == BdkError::Kind::auth)
            co_await backend_->recordVerdict(bdk.generation, false, false);
        std::rethrow_exception(failure);
    }
    co_return *resolved;
}

UiTask<std::vector<Bot>> AppModel::reloadedBots()
{
    // Refreshing first makes the duplicate checks in newBot run against the reloaded
    // configuration.
    co_await backend_->refreshConfig();
    co_return co_await backend_->bots();
}

// Builds the Bot without storing it. A session already used by another bot is refused, while a key
// clash is left to deriveKey, which gets the keys in use.
UiTask<Bot> AppModel::newBot(std::string name, std::string sessionId, bool strict)
{
    const auto bots = co_await reloadedBots();
    std::set<std::string> taken;
    for (const auto& b : bots) {
        if (b.sessionId == sessionId)
            throw AppError("taken");
        taken.insert(b.key);
    }
    Bot bot;
    // Must come before the moves below, which empty name and sessionId.
    bot.key = deriveKey(name, sessionId, taken);
    bot.name = std::move(name);
    bot.sessionId = std::move(sessionId);
    bot.strictEcho = strict;
    co_return bot;
}

UiTask<bool> AppModel::addByName(std::string name, std::string confirm, bool strict)
{
    const bool ok = co_await run(tr_.saved(), [this, name, confirm, strict]() -> UiTask<void> {
        const std::string cleaned = cleanName(name);
        // Checked before lookUp, since looking up a name can create a session. The match is exact,
        // including case.
        if (Text::trim(confirm) != cleaned)
            throw AppError("confirm-name");
        const Bdk bdk = co_await client();
        const auto resolved = co_await lookUp(bdk, cleaned);
        // Recorded here because the just-created branch throws before syncAndAdd could do it.
        co_await backend_->recordVerdict(bdk.generation, true, false);
        // A session that had to be created means the name matched no existing one, so nothing is
        // added. If a stored bot has an equivalent name, the notice points to that bot.
        if (resolved.justCreated) {
            const auto bots = co_await reloadedBots();
            logSetup(*backend_, "bot-add-name", "created-new");
            for (const auto& b : bots) {
                if (sameName(b.name, cleaned)) {
                    setRenamedNotice(RenamedBotNotice{b.key, b.name});
                    break;
                }
            }
            throw AppError("created-new");
        }
        Bot bot = co_await newBot(cleaned, resolved.sessionId, strict);
        co_await syncAndAdd(std::move(bot), bdk);
    });
    co_await refresh();
    co_return ok;
}

UiTask<bool> AppModel::addBySession(std::string sessionId, std::string name, bool strict)
{
    const bool ok = co_await run(tr_.saved(), [this, sessionId, name, strict]() -> UiTask<void> {
        const std::string id = Text::trim(sessionId);
        // 40 digits pass and 41 fail; an id that is empty after trimming fails in isAsciiDigits.
        if (id.size() > maxSessionIdLength || !isAsciiDigits(id))
            throw AppError("session");
        const std::string cleaned = cleanName(name);
        Bot bot = co_await newBot(cleaned, id, strict);
        bool fits = true;
        try {
            // Runs before client() and the history sync, so a bot that doesn't fit is refused
            // without that work.
            co_await backend_->checkBot(bot);
        } catch (...) {
            fits = false;
        }
        if (!fits)
            throw AppError("taken");
        const Bdk bdk = co_await client();
        co_await syncAndAdd(std::move(bot), bdk);
    });
    co_await refresh();
    co_return ok;
}

UiTask<bool> AppModel::createBot(std::string name)
{
    // No success text is passed to run(), because the toast depends on whether the session was
    // created or already existed.
    const auto created = co_await run<bool>(std::nullopt, [this, name]() -> UiTask<bool> {
        const std::string cleaned = cleanName(name);
        const Bdk bdk = co_await client();
        const auto resolved = co_await lookUp(bdk, cleaned);
        logSetup(*backend_, "bot-create", resolved.justCreated ? "created" : "existed");
        Bot bot = co_await newBot(cleaned, resolved.sessionId, true);
        co_await syncAndAdd(std::move(bot), bdk);
        co_return resolved.justCreated;
    });
    co_await refresh();
    // Tests whether there is a result, not its value: an existing session gives a present false,
    // which still counts as success below.
    if (!created)
        co_return false;
    if (*created)
        toast(tr_.saved(), Toast::Kind::success);
    else
        toast(tr_.botExisted(), Toast::Kind::info);
    co_return true;
}

UiTask<bool> AppModel::renameBot(std::string key, std::string name)
{
    const bool ok = co_await run(tr_.saved(), [this, key, name]() -> UiTask<void> {
        const std::string cleaned = cleanName(name);
        // Only the name is passed on; the bot is still addressed by its old key.
        if (!co_await backend_->renameBot(key, cleaned))
            throw AppError("not-found");
        logSetup(*backend_, "bot-rename");
    });
    co_await refresh();
    co_return ok;
}

UiTask<void> AppModel::setStrict(std::string key, bool on)
{
    co_await run(tr_.saved(), [this, key, on]() -> UiTask<void> {
        if (!co_await backend_->setStrict(key, on))
            throw AppError("not-found");
        // Logged directly because logSetup has no way to carry the "on" field.
        backend_->log({{"event", "setup"}, {"action", "bot-strict"}, {"on", on}});
    });
    co_await refresh();
}

void AppModel::forget(const std::vector<std::string>& tokenIds)
{
    // Works on a copy and hands it to setBuilds only if an entry was erased, so unknown ids cause
    // no update.
    auto builds = builds_;
    bool changed = false;
    for (const auto& id : tokenIds)
        changed = builds.erase(id) > 0 || changed;
    if (changed)
        setBuilds(std::move(builds));
}

UiTask<void> AppModel::removeBot(std::string key)
{
    co_await run(tr_.saved(), [this, key]() -> UiTask<void> {
        const auto removed = co_await backend_->removeBot(key);
        if (!removed)
            throw AppError("not-found");
        // Removing a bot can retire several tokens, and each one's downloads are dropped before
        // forget() clears their builds together.
        for (const auto& id : removed->retired)
            co_await backend_->dropDownloads(id);
        forget(removed->retired);
        logSetup(*backend_, "bot-remove");
    });
    co_await refresh();
}

UiTask<void> AppModel::revoke(std::string tokenId)
{
    co_await run(tr_.saved(), [this, tokenId]() -> UiTask<void> {
        if (!co_await backend_->revokeToken(tokenId))
            throw AppError("not-found");
        // Reached only once the token has been revoked, so an unknown id leaves downloads and
        // builds untouched.
        co_await backend_->dropDownloads(tokenId);
        forget({tokenId});
        logSetup(*backend_, "token-revoke");
    });
    co_await refresh();
}

} // namespace velmora
