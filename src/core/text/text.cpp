/*
 * Unicode helpers for UTF-8 strings: conversion, scalar decoding, trimming, normalisation, case
 * mapping and counting in scalars, UTF-16 units or user-perceived characters. The byte-level loops
 * mostly advance through nextScalar, while the rest converts to an ICU string and back. Character
 * boundaries come from one break iterator per thread, borrowed for a scope through
 * CharacterBreaks. Sizes and offsets pass through int32_t, so a text must stay below 2 GiB.
 */
#include "core/text/text.hpp"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace velmora::Text {

icu::UnicodeString toUnicode(std::string_view utf8)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Requires pos < s.size(), as the macro reads the first byte unchecked. A malformed sequence
// yields U+FFFD and still moves pos by at least one byte, so loops built on this end.
char32_t nextScalar(std::string_view s, std::size_t& pos)
{
    UChar32 c = 0;
    int32_t i = static_cast<int32_t>(pos);
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    pos = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::size_t scalarCount(std::string_view s)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); ++count)
        nextScalar(s, pos);
    return count;
}

// Decodes directly instead of through nextScalar, whose U+FFFD for a malformed sequence could not
// be told from a genuine U+FFFD in the text.
bool isValidUtf8(std::string_view s)
{
    int32_t i = 0;
    const auto n = static_cast<int32_t>(s.size());
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // These are control characters by category, so the test below would miss them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const auto cat = u_charType(static_cast<UChar32>(c));
    return cat == U_SPACE_SEPARATOR || cat == U_LINE_SEPARATOR || cat == U_PARAGRAPH_SEPARATOR;
}

bool isJsWhitespace(char32_t c)
{
    return c == 0xFEFF || isWhitespaceOrNewline(c);
}

// Unlike isJsWhitespace, this leaves out U+0085.
bool isJsRegexSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isSpaceOrTab(char32_t c)
{
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

namespace {

template <class Pred>
std::string trimBy(std::string_view s, Pred pred)
{
    std::size_t begin = 0;
    std::size_t pos = 0;
    // Skip leading members.
    while (pos < s.size()) {
        std::size_t next = pos;
        if (!pred(nextScalar(s, next)))
            break;
        pos = next;
    }
    begin = pos;
    // `end` moves only past characters that are kept, so inner matches survive: for " a b " begin
    // is 1, end goes to 2 and then 4, giving "a b". When everything matches, begin and end both
    // equal the size and the result is empty.
    std::size_t end = begin;
    while (pos < s.size()) {
        const char32_t c = nextScalar(s, pos);
        if (!pred(c))
            end = pos;
    }
    return std::string(s.substr(begin, end - begin));
}

enum class Form { nfc, nfkc, nfkd };

const icu::Normalizer2& normalizer(Form form)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = nullptr;
    switch (form) {
    case Form::nfc:
        n = icu::Normalizer2::getNFCInstance(status);
        break;
    case Form::nfkc:
        n = icu::Normalizer2::getNFKCInstance(status);
        break;
    case Form::nfkd:
        n = icu::Normalizer2::getNFKDInstance(status);
        break;
    }
    if (U_FAILURE(status) || n == nullptr)
        throw std::runtime_error("ICU normaliser unavailable");
    // ICU owns these shared instances; callers must not delete them.
    return *n;
}

std::string normalize(std::string_view s, Form form)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString out = normalizer(form).normalize(toUnicode(s), status);
    return U_FAILURE(status) ? std::string(s) : toUtf8(out);
}

} // namespace

std::string trim(std::string_view s)
{
    return trimBy(s, isWhitespaceOrNewline);
}

std::string trimJs(std::string_view s)
{
    return trimBy(s, isJsWhitespace);
}

std::size_t utf16Length(std::string_view s)
{
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < s.size())
        units += nextScalar(s, pos) > 0xFFFF ? 2 : 1;
    return units;
}

std::size_t byteOffsetOfUtf16(std::string_view s, std::size_t units)
{
    std::size_t counted = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t next = pos;
        const std::size_t width = nextScalar(s, next) > 0xFFFF ? 2 : 1;
        // An offset inside a surrogate pair rounds down: for "a" followed by U+1F600, 2 units give
        // byte 1 and 3 units give byte 5. Units past the end give the size of the text.
        if (counted + width > units)
            break;
        counted += width;
        pos = next;
    }
    return pos;
}

namespace {

// Building a character break iterator costs about as much as the rest of an answer's cleaning, and
// an iterator must not be used by two threads at once: each thread keeps one of its own.
icu::BreakIterator* characterBreaks()
{
    // A failed creation is kept as null for the life of the thread, so every user must handle
    // null.
    thread_local const std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return it.get();
}

// The iterator set to `text` for the caller's scope; it holds no reference to the text after.
class CharacterBreaks {
public:
    // The iterator reads `text` in place, so the text must outlive this object. Two of these alive
    // on one thread would share the iterator, the second replacing the first one's text.
    explicit CharacterBreaks(const icu::UnicodeString& text) : it_(characterBreaks())
    {
        if (it_)
            it_->setText(text);
    }
    ~CharacterBreaks()
    {
        static const icu::UnicodeString none;
        if (it_)
            it_->setText(none);
    }
    CharacterBreaks(const CharacterBreaks&) = delete;
    CharacterBreaks& operator=(const CharacterBreaks&) = delete;

    icu::BreakIterator* operator->() const { return it_; }
    explicit operator bool() const { return it_ != nullptr; }

private:
    icu::BreakIterator* it_;
};

} // namespace

// CR LF is a single cluster, which is why control characters must not take the ASCII shortcut.
std::size_t graphemeCount(std::string_view s)
{
    // Printable ASCII never joins a cluster (keys and most answers are only that).
    if (std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return s.size();
    const icu::UnicodeString text = toUnicode(s);
    const CharacterBreaks it(text);
    if (!it)
        return utf16Length(s);
    std::size_t count = 0;
    // Each boundary after the start closes one cluster.
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
        ++count;
    return count;
}

bool isGraphemeBoundary(std::string_view s, std::size_t byte)
{
    if (byte == 0 || byte >= s.size())
        return true;
    const icu::UnicodeString text = toUnicode(s);
    const CharacterBreaks it(text);
    if (!it)
        return true;
    // The iterator counts in UTF-16 units, so the byte offset is converted by measuring the
    // prefix; `byte` should lie between scalars, as a cut one would count as U+FFFD.
    return it->isBoundary(static_cast<int32_t>(utf16Length(s.substr(0, byte))));
}

std::size_t graphemePrefixLength(const icu::UnicodeString& text, std::size_t count)
{
    const auto length = static_cast<std::size_t>(text.length());
    // Every character takes at least one unit.
    if (length <= count)
        return length;
    if (count == 0)
        return 0;
    const CharacterBreaks it(text);
    if (!it)
        return count;
    int32_t end = it->first();
    // `end` is the last boundary reached: for "e", U+0301, "x" and a count of 1 it is 2, keeping
    // the accent with its letter.
    for (std::size_t n = 0; n < count; ++n) {
        const int32_t p = it->next();
        if (p == icu::BreakIterator::DONE)
            break;
        end = p;
    }
    return static_cast<std::size_t>(end);
}

std::string nfc(std::string_view s)
{
    return normalize(s, Form::nfc);
}

std::string nfkc(std::string_view s)
{
    return normalize(s, Form::nfkc);
}

std::string nfkd(std::string_view s)
{
    return normalize(s, Form::nfkd);
}

// Full folding, meant for comparison, can lengthen the text: "ß" becomes "ss".
std::string foldCase(std::string_view s)
{
    icu::UnicodeString u = toUnicode(s);
    u.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(u);
}

std::string lower(std::string_view s)
{
    icu::UnicodeString u = toUnicode(s);
    // The root locale keeps the result independent of the machine's language, so "I" becomes "i"
    // even on a Turkish system.
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

} // namespace velmora::Text
