#pragma once

#include <string_view>
#include <vector>

#include "ui/model/model_types.hpp"
#include "ui/snapshot.hpp"

// How a made Shortcut stands with the phone, worked out from the issued tokens: what the install
// page shows for it.
namespace velmora::PhoneDelivery {

enum class State {
    send,       // never used and its file is there to be sent
    installed,  // its token is active: an answer has come through it
    trying,     // still pending but already used
    gone,       // nothing to send: no such token, or its file is gone
};

// The first token with the build's id decides.
State of(const ShortcutBuild& build, const std::vector<TokenView>& tokens);
// "send", "installed", "trying" or "gone", as QML names it.
std::string_view name(State state);

} // namespace velmora::PhoneDelivery
