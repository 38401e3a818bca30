#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

// JSON text from outside the program: files, request bodies, the control line, the services'
// answers. The parser itself keeps its own stack, but copying, comparing, walking or writing a
// value recurses once per level of nesting, so text nested deep enough would overflow the stack
// later; it is refused before it becomes a value.
namespace velmora::JsonText {

// The deepest nesting of arrays and objects accepted; every format read here needs a handful.
inline constexpr std::size_t maxDepth = 256;

// Whether arrays and objects in the text nest deeper than `limit` (brackets inside strings do not
// count). Meaningful for valid JSON; anything else is refused by the parser anyway.
bool nestsDeeper(std::string_view text, std::size_t limit = maxDepth);

// The value, or a discarded one (is_discarded()) when the text is not JSON or nests deeper than
// maxDepth.
nlohmann::json parse(std::string_view text);

} // namespace velmora::JsonText
