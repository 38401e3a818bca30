#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <unicode/unistr.h>

// Small Unicode layer over ICU shared by the stores, the ask engine and the chooser.
// Texts travel as UTF-8 std::string; ICU work happens on icu::UnicodeString (UTF-16).
namespace velmora::Text {

icu::UnicodeString toUnicode(std::string_view utf8);
std::string toUtf8(const icu::UnicodeString& text);

// White space and line breaks as the platform counts them: general categories Zs, Zl, Zp,
// U+0009..U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);

// Trims white space and line breaks at both ends.
std::string trim(std::string_view text);
// The same set plus U+FEFF: the trim used on questions, prompts and bot texts.
std::string trimJs(std::string_view text);
bool isJsWhitespace(char32_t c);
// What a JavaScript pattern's \s matches: ASCII white space, no-break spaces, the Unicode spaces,
// U+2028, U+2029 and U+FEFF. Unlike isJsWhitespace, U+0085 is not in it.
bool isJsRegexSpace(char32_t c);
// The same set as the body of an ICU character class, for patterns: "[" + jsRegexSpaceClass + "]+".
inline constexpr std::string_view jsRegexSpaceClass =
    R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})";
// A tab or a space separator (general category Zs).
bool isSpaceOrTab(char32_t c);

// Length in UTF-16 code units, the unit in which several limits and offsets are counted.
std::size_t utf16Length(std::string_view utf8);
// Byte offset in `utf8` of UTF-16 offset `units` (clamped to the text's end; never splits a scalar).
std::size_t byteOffsetOfUtf16(std::string_view utf8, std::size_t units);
// Number of Unicode scalar values (a malformed byte counts as one).
std::size_t scalarCount(std::string_view utf8);
// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view utf8);
// Whether byte offset `byte` falls between two user-perceived characters (the ends always do).
bool isGraphemeBoundary(std::string_view utf8, std::size_t byte);
// Length in UTF-16 units of the first `count` user-perceived characters of `text` (all of it when
// it has no more): where a limit of `count` characters cuts without splitting one.
std::size_t graphemePrefixLength(const icu::UnicodeString& text, std::size_t count);

std::string nfc(std::string_view utf8);
std::string nfkc(std::string_view utf8);
std::string nfkd(std::string_view utf8);
// Default (locale-free) case folding.
std::string foldCase(std::string_view utf8);
std::string lower(std::string_view utf8);

// Decodes one UTF-8 scalar at `pos`, advancing it; malformed bytes give U+FFFD and advance one byte.
char32_t nextScalar(std::string_view utf8, std::size_t& pos);
// Appends one scalar as UTF-8; a surrogate or a value past U+10FFFF is no scalar and appends U+FFFD.
// Inline: the page reader writes every escaped character through it.
[[gnu::always_inline]] inline void appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
bool isValidUtf8(std::string_view bytes);
// ASCII-only case-insensitive equality, as HTTP header names compare.
bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b);

} // namespace velmora::Text
