#include "ui/kit/field_text.hpp"

#include <algorithm>

#include <unicode/unistr.h>

#include "core/text/text.hpp"

namespace velmora {

void FieldText::setMaxLength(int maxLength)
{
    maxLength = std::max(maxLength, 0);
    if (maxLength == maxLength_)
        return;
    maxLength_ = maxLength;
    emit maxLengthChanged();
}

QString FieldText::limited(const QString& text, int maxLength)
{
    const auto limit = static_cast<qsizetype>(std::max(maxLength, 0));
    // No character is shorter than one unit.
    if (text.size() <= limit)
        return text;
    // Read in place: the alias borrows the string's units.
    const icu::UnicodeString units(false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    return text.left(static_cast<qsizetype>(Text::graphemePrefixLength(units, static_cast<std::size_t>(limit))));
}

} // namespace velmora
