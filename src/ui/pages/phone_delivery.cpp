/*
 * Works out a Shortcut's delivery state from its token by ordered tests, and names that state for
 * QML.
 */
#include "ui/pages/phone_delivery.hpp"

#include <algorithm>

namespace velmora::PhoneDelivery {

State of(const ShortcutBuild& build, const std::vector<TokenView>& tokens)
{
    const auto token =
        std::find_if(tokens.begin(), tokens.end(), [&](const TokenView& t) { return t.id == build.tokenId; });
    if (token == tokens.end())
        return State::gone;
    if (token->state == TokenState::active)
        return State::installed;
    if (token->state == TokenState::pending && token->usedAt)
        return State::trying;
    // Decides for unused pending tokens and for those neither active nor pending.
    return token->hasFile ? State::send : State::gone;
}

std::string_view name(State state)
{
    switch (state) {
    case State::send:
        return "send";
    case State::installed:
        return "installed";
    case State::trying:
        return "trying";
    // Shares the final return, so the function gives a name for a value outside the enum too.
    case State::gone:
        break;
    }
    return "gone";
}

} // namespace velmora::PhoneDelivery
