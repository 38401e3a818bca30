#pragma once

#include <string>
#include <string_view>

// The envelope every spoken question is wrapped in before it is posted to a bot session.
namespace velmora::Envelope {

// 12 lowercase hex digits from 6 random bytes.
std::string newRequestId();
// "vl:<id>", as the id stands in the header.
std::string requestMarker(std::string_view id);
// "[vl:<id>]", the tag the bot is asked to start its reply with.
std::string echoTag(std::string_view id);
// Put after the reply tag by a bot when the user wants to end a conversation.
inline constexpr std::string_view endMark = "[end]";

} // namespace velmora::Envelope
