#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/bot.hpp"
#include "core/store/config_store.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"

namespace velmora {

// Every change and check that must see the configured bots, their cursors and the issued tokens
// together, as they are on disk. Holds config.json's lock around each sequence; the state and
// token locks are taken only inside it, one at a time. Copies act on the same stores.
class BotLifecycle {
public:
    template <class T>
    using Body = std::function<asio::awaitable<T>(std::vector<Bot>)>;

    BotLifecycle(std::shared_ptr<ConfigStore> config, std::shared_ptr<StateStore> state,
                 std::shared_ptr<TokenStore> tokens);

    // Stores the bot's cursor (replacing any), then the bot.
    asio::awaitable<void> add(Bot bot, std::string cursor, std::string maxSeq);
    // False when the bot is not configured.
    asio::awaitable<bool> rename(std::string key, std::string name);
    asio::awaitable<bool> setStrict(std::string key, bool strictEcho);
    // The other names Siri may hear for the bot; each must have a spoken form, all different.
    asio::awaitable<bool> setAliases(std::string key, std::vector<std::string> names);
    // Revokes the bot's tokens, then removes its cursor, then the bot. None when it was not configured.
    asio::awaitable<std::optional<RevokedBot>> remove(std::string key);

    // Runs `body` under config.json's lock with the bots as configured now, once each given bot
    // is checked to be still configured with the same session.
    template <class T>
    asio::awaitable<T> issueFor(std::vector<Bot> bots, Body<T> body);
    asio::awaitable<void> setBots(std::string id, std::vector<Bot> bots);

    // Checks a presented token against the configured bots' sessions.
    asio::awaitable<VerifyResult> admit(std::optional<std::string> token, std::optional<std::string> bot,
                                        std::optional<std::string> session, TokenKind kind, bool use);
    // Activates a pending token for the asked bot with its current session; false when the bot is gone.
    asio::awaitable<bool> takeOver(std::string id, std::optional<std::string> bot, TokenStore::Condition condition);
    // Whether the token may still ask the grant's bot; takes no lock, never throws.
    bool stillGranted(std::string_view id, const BotGrant& grant) const;

    // The bots' (key, session) grants, in order.
    static std::vector<BotGrant> grantsOf(const std::vector<Bot>& bots);

private:
    // Under config.json's lock, after reloading configuration and state.
    asio::awaitable<void> locked(std::function<asio::awaitable<void>()> body);
    // Under the lock: applies `change` to the configured bot and stores it; false when there is none.
    asio::awaitable<bool> edit(std::string key, std::function<void(Bot&)> change);
    asio::awaitable<void> checked(std::vector<Bot> bots, Body<void> body);

    std::shared_ptr<ConfigStore> config_;
    std::shared_ptr<StateStore> state_;
    std::shared_ptr<TokenStore> tokens_;
};

template <class T>
asio::awaitable<T> BotLifecycle::issueFor(std::vector<Bot> bots, Body<T> body)
{
    if constexpr (std::is_void_v<T>) {
        co_await checked(std::move(bots), std::move(body));
    } else {
        std::optional<T> out;
        co_await checked(std::move(bots), [&out, &body](std::vector<Bot> current) -> asio::awaitable<void> {
            out.emplace(co_await body(std::move(current)));
        });
        co_return std::move(*out);
    }
}

} // namespace velmora
