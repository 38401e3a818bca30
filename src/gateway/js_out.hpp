#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace velmora {

struct LoopResponse;

// The JSON text of the voice API's replies: no white space, members in the order given, and only
// the escapes JSON needs ("\b \t \n \f \r \" \\", other controls as lowercase "\u00xx"); "/",
// U+007F, U+2028 and every other character are written as they are. Bytes that are not UTF-8
// become U+FFFD, so the text is always valid.
namespace JSOut {

using Member = std::pair<std::string_view, std::string_view>;

// The text as a JSON string, quotes included.
std::string string(std::string_view text);
// An object of string members in the given order; keys are not checked for duplicates.
std::string object(std::span<const Member> members);
std::string object(std::initializer_list<Member> members);
// The reply to a loop step: say, ask, mode, next, run, always all five.
std::string loop(const LoopResponse& response);

} // namespace JSOut

} // namespace velmora
