#pragma once

#include <string>

#include <gtest/gtest.h>

#include "ui/model_world.hpp"

namespace velmora::test {

// A model on a temporary data folder, with the scripted host and a fixed host name.
struct ModelFixture : ::testing::Test, ModelWorld {
    void TearDown() override { end(); }
};

inline Bot bot(std::string key, std::string sessionId)
{
    Bot b;
    b.key = std::move(key);
    b.name = "Bot " + b.key;
    b.sessionId = std::move(sessionId);
    return b;
}

inline TokenInfo token(std::string id, std::string botKey, TokenState state = TokenState::pending)
{
    TokenInfo t;
    t.id = std::move(id);
    t.bots = {BotGrant{std::move(botKey), "1"}};
    t.label = "Ask " + t.id;
    t.state = state;
    t.createdAt = 1;
    return t;
}

} // namespace velmora::test
