#pragma once

#include <optional>
#include <string_view>

#include "core/bot/bdk_client.hpp"
#include "core/bot/entries.hpp"

// The bot service's answer bodies read straight from their text, without building a JSON tree: one
// pass checks the whole text as the general parser would (JsonText::parse) and notes where each
// value lies, then only the fields the client needs are decoded. Each reader gives exactly what
// parsing the text and decoding the value with the from_json readers gives, and nothing where
// either of them fails (not JSON, nested deeper than JsonText::maxDepth, a value of the wrong shape).
namespace velmora::BodyReader {

std::optional<HistoryPage> page(std::string_view body);
std::optional<SendResult> sendResult(std::string_view body);
std::optional<NamedSession> session(std::string_view body);

} // namespace velmora::BodyReader
