#pragma once

#include <QString>

// The setup pages' own reading of typed text, for their enabling checks. What they pass to the
// model stays as typed: the model trims it in its own way.
namespace velmora::PageText {

// Without the leading and trailing spaces (Unicode space separators) and tabs; line breaks stay.
QString trimSpacesTabs(const QString& text);
// Nothing but spaces and tabs (or nothing at all).
bool isBlank(const QString& text);
// Not empty, and the first code point of every user-perceived character has a Unicode numeric
// type: digits of any script, fractions and other numbers count.
bool isNumeric(const QString& text);

} // namespace velmora::PageText
