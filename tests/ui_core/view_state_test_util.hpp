#pragma once

#include <string>
#include <vector>

#include "ui/snapshot.hpp"

namespace velmora::test {

// A token for view-state tables: id, state, bots, and the fields a case sets afterwards.
inline TokenView token(std::string id, TokenState state, std::vector<std::string> bots = {"a"},
                       TokenKind kind = TokenKind::ask)
{
    TokenView t;
    t.id = std::move(id);
    t.state = state;
    t.bots = std::move(bots);
    t.kind = kind;
    return t;
}

inline BotView bot(std::string key)
{
    return BotView{key, key, "1", true, true};
}

// A snapshot with a key of the given verdict (none: no key), bots and tokens.
inline Snapshot snapshot(std::optional<AcceptedState> access, std::vector<std::string> bots = {},
                         std::vector<TokenView> tokens = {})
{
    Snapshot s;
    if (access)
        s.credential = CredentialView{CredentialSource::saved, *access};
    for (auto& key : bots)
        s.bots.push_back(bot(key));
    s.tokens = std::move(tokens);
    s.gatewayURL = "http://studio.local:8787";
    return s;
}

} // namespace velmora::test
