/*
 * Trims typed text and tests it for being blank or numeric; the blank test is built on the
 * trimming.
 */
#include "ui/pages/page_text.hpp"

#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

namespace velmora::PageText {

namespace {

bool isSpaceOrTab(QChar c)
{
    // A tab is a control character, not a space separator, so it needs its own test. A no-break
    // space counts; a line feed does not.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimSpacesTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isBlank(const QString& text)
{
    return trimSpacesTabs(text).isEmpty();
}

bool isNumeric(const QString& text)
{
    if (text.isEmpty())
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary() gives -1 past the last boundary, which ends the loop.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        char32_t first = text[start].unicode();
        if (text[start].isHighSurrogate() && start + 1 < text.size() && text[start + 1].isLowSurrogate())
            first = QChar::surrogateToUcs4(text[start], text[start + 1]);
        // Only the first code point of each character counts: "1½" passes, "1a" fails at its
        // second character.
        if (u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return false;
        start = next;
    }
    return true;
}

} // namespace velmora::PageText
