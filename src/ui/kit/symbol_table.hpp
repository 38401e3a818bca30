#pragma once

#include <optional>
#include <span>
#include <string_view>

// System symbol names as the Parts give them, drawn from the Material Icons font by code point.
namespace velmora::SymbolTable {

struct Entry {
    std::string_view name;   // the symbol's name, e.g. "info.circle"
    char32_t codePoint;      // its glyph in MaterialIcons-Regular.ttf
    std::string_view glyph;  // the Material icon's own name, for the reader
};

// Every known symbol, sorted by name.
std::span<const Entry> all();
// The glyph of a symbol; none for a name the table lacks.
std::optional<char32_t> codePoint(std::string_view name);

} // namespace velmora::SymbolTable
