#pragma once

#include <filesystem>
#include <string>

#include "core/store/config_store.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"
#include "support/test_files.hpp"

namespace velmora::test {

// What a data folder seeded for one question holds.
struct SeededFolder {
    std::string bot = "a";
    std::string sessionId;
    std::string token; // the Shortcut's secret
    std::string tokenId;
};

// A data folder with a saved key, one bot on the bot service's session `sessionId` (asked every
// `pollMs`) and one pending ask token for it.
inline SeededFolder seedFolder(const Home& home, const std::filesystem::path& userHome, std::string sessionId,
                               const std::string& key = "test-key-0123456789", std::int64_t pollMs = 50)
{
    SeededFolder out;
    out.sessionId = std::move(sessionId);
    home.prepare();
    Credentials(home.apiKey(), userHome).save(key);

    ConfigData config;
    config.bots[out.bot] = BotEntry{.name = "Anna", .sessionId = out.sessionId};
    config.settings.pollMs = pollMs;
    FileUtil::writeJSON(home.config(), config);
    StateData state;
    state.cursors[out.bot] = Cursor{"0", "0", 1.0, out.sessionId};
    FileUtil::writeJSON(home.state(), state);

    TokenStore tokens(home.tokens(), home.shortcuts());
    tokens.load();
    const auto issued = run(tokens.issue({.bots = {{out.bot, out.sessionId}}, .label = "Ask Anna",
                                          .kind = TokenKind::ask, .mode = ShortcutMode::single}));
    out.token = issued.token;
    out.tokenId = issued.id;
    return out;
}

} // namespace velmora::test
