#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/ask/slot_text.hpp"
#include "core/bot/reply_tag.hpp"
#include "core/store/style_hint.hpp"
#include "core/store/lang.hpp"

// The envelope every spoken question is wrapped in before it is posted to a bot session: a header
// naming the request and reply language, the question, and an instruction in the reply language.
namespace velmora::Envelope {

// 12 lowercase hex digits from 6 random bytes.
std::string newRequestId();
// The reply tag's forms, defined with the reply decision that reads them.
using ReplyTag::requestMarker;
using ReplyTag::echoTag;
using ReplyTag::endMark;

// The instruction texts of one reply language; `echo` and `end` take the reply tag.
struct Style {
    std::string_view intro;
    SlotText echo;
    std::string_view style;
    SlotText end;
    std::string_view statement;
    std::string_view close;
};

// One row per reply language, in allReplyLangs order.
const std::array<Style, 11>& styles();
const Style& styleOf(ReplyLang lang);
// Japanese and Chinese instruction parts are joined without spaces.
bool unspaced(ReplyLang lang);

// The message posted into the bot's session for question `text`. A turn number of 0 or none is a
// single question (asks for a closing statement); any other turn is a conversation step (with strict
// echo, tells the bot how to end the conversation).
std::string build(std::string_view id, std::string_view text, ReplyLang lang, bool strictEcho,
                  const StyleHint& style, bool test, std::optional<int> turn);

} // namespace velmora::Envelope
