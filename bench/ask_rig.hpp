#pragma once

// What the ask benchmarks share: an ask service over a data folder whose bots each
// talk to their own session of a fake bot service.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "core/ask/ask_service.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "core/bot/http_transport.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "percentiles.hpp"
#include "support/temp_dir.hpp"

namespace velmora::bench {

inline std::string botKey(std::size_t i)
{
    return "bot-" + std::to_string(i);
}

// Bots "bot-0", "bot-1", ... on the given session ids, their cursors at the start of the history.
struct AskRig {
    test::TempDir dir;
    std::shared_ptr<StateStore> state;
    std::shared_ptr<AskService> service;

    AskRig(asio::any_io_executor core, const std::vector<std::string>& sessionIds, std::int64_t pollMs,
           const std::string& baseURL, std::shared_ptr<HTTPTransport> transport, LogFn log = [](LogEvent) {})
    {
        ConfigData config;
        StateData initial;
        for (std::size_t i = 0; i < sessionIds.size(); ++i) {
            config.bots[botKey(i)] = BotEntry { "Bot " + std::to_string(i), sessionIds[i], true, StyleHint::standard(), {} };
            initial.cursors[botKey(i)] = Cursor { "0", "0", 0, sessionIds[i] };
        }
        config.settings.pollMs = pollMs;
        config.settings.answerBudgetMs = 25000;
        FileUtil::writeJSON(dir / "config.json", config);
        FileUtil::writeJSON(dir / "state.json", initial);

        AskService::Options o;
        o.config = std::make_shared<ConfigStore>(dir / "config.json");
        o.state = state = std::make_shared<StateStore>(dir / "state.json");
        o.config->load();
        o.state->load();
        o.log = std::move(log);
        o.traceIdle = { 0, 1000 }; // no after-answer traces: they would poll on after the result
        o.bdk = [baseURL, transport]() -> asio::awaitable<std::optional<BdkSession>> {
            co_return BdkSession { std::make_shared<HTTPBdkClient>("bench-key", baseURL, transport, 10000), 1, "bench-key" };
        };
        service = AskService::create(std::move(core), o);
    }

    static AskRequest question(std::size_t bot)
    {
        AskRequest r;
        r.botKey = botKey(bot);
        r.text = "How far is the moon?";
        return r;
    }
};

} // namespace velmora::bench
