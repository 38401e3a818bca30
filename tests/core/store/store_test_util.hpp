#pragma once

#include <string>

#include "core/store/bot.hpp"
#include "support/test_files.hpp"

namespace velmora::test {

// A bot with the fields every store test needs.
inline Bot bot(std::string key, std::string session, std::string name = "Bot")
{
    Bot b;
    b.key = std::move(key);
    b.sessionId = std::move(session);
    b.name = std::move(name);
    return b;
}

} // namespace velmora::test
