#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/store/lang.hpp"

// The words that end a conversation, in every reply language, and how what the user said is
// compared with them.
namespace velmora::Conversation {

// The largest last step number of a loop run.
inline constexpr int steps = 10;

// A language's end words in table order.
std::span<const std::string_view> endWords(ReplyLang lang);
// Every end word of every language, normalised: an end word of any language ends a run in any language.
const std::unordered_set<std::string>& allEndWords();

// NFKC, lower-cased, without punctuation and symbols, white-space runs made one space, trimmed.
std::string norm(std::string_view text);
bool isEndWord(std::string_view text);
// The first end word of the language, the one a new Shortcut's summary names.
std::string_view endWord(ReplyLang lang);

} // namespace velmora::Conversation
