/*
 * Carries out changes and checks that span the configuration, state and token stores while holding
 * the lock on the configuration file. Changes to bots pass through locked(), which reloads
 * configuration and state before the given body runs; admit and takeOver take the same lock
 * themselves and refresh the configuration only. Names and styles are checked before the lock is
 * requested, so bad input fails without waiting. stillGranted is the exception that works without
 * the lock.
 */
#include "core/store/bot_lifecycle.hpp"

#include "core/store/file_lock.hpp"
#include "core/store/store_error.hpp"
#include "core/text/spoken_form.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

StoreError badName()
{
    return StoreError("a bot name has 1-" + std::to_string(Bot::maxNameLength) + " characters");
}

// Text that is not UTF-8 could not be written to config.json: refused before any lock, rather
// than by the file's encoder with the bot already changed in memory.
void checkUtf8(const std::string& name)
{
    if (!Text::isValidUtf8(name))
        throw StoreError("a bot name must be valid UTF-8 text");
}

// Expects trimmed text, so a name made of spaces arrives empty and is refused. The limit counts
// graphemes: a letter with a combining accent uses one of the 60 places, not two.
bool nameFits(const std::string& trimmed)
{
    const std::size_t length = Text::graphemeCount(trimmed);
    return length > 0 && length <= Bot::maxNameLength;
}

// The input rules for other names, before any lock; the trimmed names in the given order.
std::vector<std::string> checkedAliases(const std::vector<std::string>& names)
{
    std::vector<std::string> trimmed;
    // spoken[i] belongs to trimmed[i]. The spoken forms serve the checks alone; the caller gets
    // the trimmed spelling.
    std::vector<std::string> spoken;
    for (const auto& name : names) {
        checkUtf8(name);
        trimmed.push_back(Text::trim(name));
        spoken.push_back(SpokenForm::norm(trimmed.back()));
        if (spoken.back().empty())
            throw StoreError("a name needs letters or characters Siri can hear");
    }
    if (trimmed.size() > Bot::maxAliases)
        throw StoreError("a bot has at most " + std::to_string(Bot::maxAliases) + " other names");
    for (const auto& name : trimmed)
        if (!nameFits(name))
            throw badName();
    // Names are compared by spoken form, so two different spellings with the same form count as a
    // repeat. The size check above leaves at most five names, which means ten pairs at most.
    for (std::size_t i = 0; i < spoken.size(); ++i)
        for (std::size_t j = i + 1; j < spoken.size(); ++j)
            if (spoken[i] == spoken[j])
                throw StoreError("a name is listed twice");
    return trimmed;
}

} // namespace

std::vector<BotGrant> BotLifecycle::grantsOf(const std::vector<Bot>& bots)
{
    std::vector<BotGrant> grants;
    grants.reserve(bots.size());
    for (const auto& bot : bots)
        grants.push_back(BotGrant{bot.key, bot.sessionId});
    return grants;
}

BotLifecycle::BotLifecycle(std::shared_ptr<ConfigStore> config, std::shared_ptr<StateStore> state,
                           std::shared_ptr<TokenStore> tokens)
    : config_(std::move(config)), state_(std::move(state)), tokens_(std::move(tokens))
{
}

asio::awaitable<void> BotLifecycle::locked(std::function<asio::awaitable<void>()> body)
{
    // Released as the frame unwinds on every error path.
    auto lock = co_await FileLock::acquire(config_->file(), FileLock::storeTimeoutMs);
    // Loading has to follow the lock: data read earlier could be changed by another holder before
    // the body acts on it. The bodies capture their callers' locals by reference, which works
    // because each caller awaits this coroutine to its end.
    config_->load();
    state_->load();
    co_await body();
    lock.release();
}

asio::awaitable<void> BotLifecycle::add(Bot bot, std::string cursor, std::string maxSeq)
{
    checkUtf8(bot.name);
    for (const auto& alias : bot.aliases)
        checkUtf8(alias);
    if (bot.style.kind == StyleHint::Kind::custom && !Text::isValidUtf8(bot.style.text))
        throw StoreError("a bot's style must be valid UTF-8 text");
    co_await locked([&]() -> asio::awaitable<void> {
        // Comes before both writes, so when it throws, neither the cursor nor the bot has been
        // touched.
        config_->checkBot(bot);
        // The cursor goes first, so a configured bot always has one.
        co_await state_->setCursor(bot.key, std::move(cursor), std::move(maxSeq), bot.sessionId, true);
        config_->putBot(bot);
    });
}

// The shared path of rename, setStrict and setAliases. The change is applied to the bot as just
// loaded under the lock, so an edit to one field does not bring back old values of the others. An
// unknown key ends the body before anything is stored and leaves the result false.
asio::awaitable<bool> BotLifecycle::edit(std::string key, std::function<void(Bot&)> change)
{
    bool found = false;
    co_await locked([&]() -> asio::awaitable<void> {
        auto bot = config_->bot(key);
        if (!bot)
            co_return;
        change(*bot);
        config_->putBot(*bot);
        found = true;
    });
    co_return found;
}

asio::awaitable<bool> BotLifecycle::rename(std::string key, std::string name)
{
    checkUtf8(name);
    std::string trimmed = Text::trim(name);
    // Tested before edit looks for the bot, so a bad name throws even when the key is not
    // configured.
    if (!nameFits(trimmed))
        throw badName();
    co_return co_await edit(std::move(key), [&](Bot& bot) { bot.name = std::move(trimmed); });
}

asio::awaitable<bool> BotLifecycle::setStrict(std::string key, bool strictEcho)
{
    co_return co_await edit(std::move(key), [strictEcho](Bot& bot) { bot.strictEcho = strictEcho; });
}

asio::awaitable<bool> BotLifecycle::setAliases(std::string key, std::vector<std::string> names)
{
    std::vector<std::string> aliases = checkedAliases(names);
    co_return co_await edit(std::move(key), [&](Bot& bot) { bot.aliases = std::move(aliases); });
}

asio::awaitable<std::optional<RevokedBot>> BotLifecycle::remove(std::string key)
{
    std::optional<RevokedBot> result;
    co_await locked([&]() -> asio::awaitable<void> {
        if (!config_->bot(key))
            co_return;
        // Tokens first, the bot last: after a failure a second remove completes the job.
        RevokedBot revoked = co_await tokens_->revokeBot(key);
        co_await state_->removeCursor(key);
        config_->removeBot(key);
        // Set after the last removal, so a result is returned only when tokens, cursor and bot
        // have all been dealt with.
        result = std::move(revoked);
    });
    co_return result;
}

// The key alone is not enough, since a bot can be removed and added again under the same key. If
// the caller holds key "a" with session "1" and the configuration now has session "2", this throws
// before the body runs. The body receives the configured bots in the order given, not the caller's
// possibly outdated copies.
asio::awaitable<void> BotLifecycle::checked(std::vector<Bot> bots, Body<void> body)
{
    co_await locked([&]() -> asio::awaitable<void> {
        std::vector<Bot> current;
        current.reserve(bots.size());
        for (const auto& given : bots) {
            auto configured = config_->bot(given.key);
            if (!configured || configured->sessionId != given.sessionId)
                throw StoreError("bot \"" + given.key + "\" was removed or changed meanwhile; nothing was issued");
            current.push_back(std::move(*configured));
        }
        co_await body(std::move(current));
    });
}

asio::awaitable<void> BotLifecycle::setBots(std::string id, std::vector<Bot> bots)
{
    // The set's own rules need no file: a bad set fails before config.json's lock is waited for.
    TokenStore::checkSet(grantsOf(bots));
    co_await checked(std::move(bots), [&](std::vector<Bot> current) -> asio::awaitable<void> {
        // Still under the configuration lock, so the sessions just compared cannot be changed by
        // another holder of that lock before the grants are stored.
        co_await tokens_->setBots(id, grantsOf(current));
    });
}

// The lock is held until the verification has finished, so other holders cannot remove a bot or
// change its session between the lookup and the result.
asio::awaitable<VerifyResult> BotLifecycle::admit(std::optional<std::string> token, std::optional<std::string> bot,
                                                  std::optional<std::string> session, TokenKind kind, bool use)
{
    auto lock = co_await FileLock::acquire(config_->file(), FileLock::storeTimeoutMs);
    config_->refresh();
    // Looked up when asked: the check runs before anything suspends, so it sees this refresh.
    SessionOf sessionOf = [config = config_](const std::string& key) -> std::optional<std::string> {
        // An unknown key gives no session. The id is copied out of the entry, so the returned
        // value does not depend on the entry staying in place.
        const BotEntry* entry = config->entry(key);
        return entry ? std::optional(entry->sessionId) : std::nullopt;
    };
    auto result = co_await tokens_->verify(std::move(token), std::move(bot), std::move(session), kind,
                                           std::move(sessionOf), use);
    lock.release();
    co_return result;
}

asio::awaitable<bool> BotLifecycle::takeOver(std::string id, std::optional<std::string> bot,
                                             TokenStore::Condition condition)
{
    auto lock = co_await FileLock::acquire(config_->file(), FileLock::storeTimeoutMs);
    config_->refresh();
    // Stays empty when no bot was asked for, and is passed on that way. A bot that was asked for
    // but is not configured returns false before the token store is called.
    std::optional<BotGrant> grant;
    if (bot) {
        const auto configured = config_->bot(*bot);
        if (!configured)
            co_return false;
        grant = BotGrant{*bot, configured->sessionId};
    }
    const bool taken = co_await tokens_->takeOver(std::move(id), std::move(grant), std::move(condition));
    lock.release();
    co_return taken;
}

bool BotLifecycle::stillGranted(std::string_view id, const BotGrant& grant) const
{
    try {
        config_->refresh();
        const auto bot = config_->bot(grant.key);
        // A bot configured again with another session does not match an older grant, even though
        // its key is the same. The token store is asked only after this comparison holds.
        if (!bot || bot->sessionId != grant.sessionId)
            return false;
        return tokens_->grants(id, grant);
    } catch (...) {
        // Any failure to read the stores counts as not granted, which also keeps the promise not
        // to throw.
        return false;
    }
}

} // namespace velmora
