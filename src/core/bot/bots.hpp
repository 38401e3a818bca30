#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "core/bot/bdk_client.hpp"
#include "core/bot/entries.hpp"
#include "core/error.hpp"

// Setting up a bot: finding or creating its session by name, and reading its whole history once.
namespace velmora {

// The two setup failures the user is shown as they are.
class BotSetupError : public Error {
public:
    using Error::Error;
};

struct ColdSync {
    std::string cursor;
    std::string maxSeq;
    std::int64_t pages = 0;
    std::int64_t entryCount = 0;
    std::optional<Turn> turn;
    // The bot's latest non-blank message, as stored (untrimmed).
    std::optional<std::string> latestBotText;

    bool operator==(const ColdSync&) const = default;
};

namespace Bots {

// A session without history created less than this long ago counts as just created.
inline constexpr double justCreatedMs = 60000.0;

struct Resolved {
    std::string sessionId;
    bool justCreated = false;
    bool operator==(const Resolved&) const = default;
};

// Milliseconds since 1970.
using Clock = std::function<double()>;
Clock systemClock();

// Fails with the client's error, or BotSetupError when the id is not all ASCII digits.
asio::awaitable<Resolved> resolveByName(std::shared_ptr<BdkClient> client, std::string name,
                                        Clock now = systemClock());

// Reads the whole history from the start within timeoutMs; fails with BotSetupError when the time
// runs out, else passes the read's errors on (BdkError, HistoryTooLongError, SeqError, cancellation).
asio::awaitable<ColdSync> coldSync(std::shared_ptr<BdkClient> client, std::string sessionId, std::int64_t maxPages,
                                   std::int64_t timeoutMs);

} // namespace Bots

} // namespace velmora
