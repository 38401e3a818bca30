#pragma once

#include <optional>
#include <string>
#include <string_view>

// The marks by which a bot's reply names the question it answers. The envelope writes them into
// the question; the reply decision looks for them in the session's history.
namespace velmora::ReplyTag {

// "vl:<id>", as the id stands in the envelope's header.
std::string requestMarker(std::string_view id);
// "[vl:<id>]", the tag the bot is asked to start its reply with.
std::string echoTag(std::string_view id);
// The first tag of any request in the text, as the pattern `\[vl:[^\]\s]*\]` finds it: "[vl:", then a
// run of characters other than "]" and white space (the White_Space property), then "]".
std::optional<std::string_view> firstTagLike(std::string_view text);
// Put after the reply tag by a bot when the user wants to end a conversation.
inline constexpr std::string_view endMark = "[end]";

} // namespace velmora::ReplyTag
