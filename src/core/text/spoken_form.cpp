/*
 * Reduces a text to the characters that count in a comparison: it is normalised and folded as a
 * whole, then walked scalar by scalar, dropping the listed Unicode categories.
 */
#include "core/text/spoken_form.hpp"

#include <unicode/uchar.h>

#include "core/text/text.hpp"

namespace velmora::SpokenForm {

namespace {

bool unspoken(char32_t c)
{
    const auto ch = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(ch, UCHAR_WHITE_SPACE))
        return true;
    switch (u_charType(ch)) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
        return true;
    // Letters, numbers and marks stay, as do unassigned and private-use code points.
    default:
        return false;
    }
}

} // namespace

std::string norm(std::string_view text)
{
    // "Jo-Ann 2!" ends as "joann2". Malformed bytes become U+FFFD, itself a symbol, and so vanish
    // too.
    const std::string folded = Text::foldCase(Text::nfkc(text));
    std::string out;
    out.reserve(folded.size());
    std::size_t pos = 0;
    while (pos < folded.size()) {
        const char32_t c = Text::nextScalar(folded, pos);
        if (!unspoken(c))
            Text::appendUtf8(out, c);
    }
    return out;
}

} // namespace velmora::SpokenForm
