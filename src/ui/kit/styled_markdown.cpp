/*
 * Builds the markup that a styled Text shows, either from Markdown or from plain texts around one
 * link. For Markdown, Qt parses the source into a document; from walks its blocks, and
 * fragmentText renders each run of equal formatting. Text is escaped before tags are put around
 * it, so only tags written here act as markup.
 */
#include "ui/kit/styled_markdown.hpp"

#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace velmora {

namespace {

QString fragmentText(const QTextFragment& fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    // Inside a fragment a line break of the Markdown source is U+2028.
    QString out = fragment.text().toHtmlEscaped().replace(QChar(0x2028), QLatin1String("<br>"));
    // Tags are wrapped from the inside out: italic, then bold, then the link, so they always nest
    // properly.
    if (format.fontItalic())
        out = QLatin1String("<i>") + out + QLatin1String("</i>");
    // Headings that Qt gives a bold weight come out bold through this test too.
    if (format.fontWeight() >= QFont::DemiBold)
        out = QLatin1String("<b>") + out + QLatin1String("</b>");
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        out = QLatin1String("<a href=\"") + format.anchorHref().toHtmlEscaped() + QLatin1String("\">") + out +
              QLatin1String("</a>");
    return out;
}

} // namespace

QString StyledMarkdown::from(const QString& markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                   QTextDocument::MarkdownNoHTML));
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        if (QTextList* list = block.textList()) {
            const auto style = list->format().style();
            const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                                style == QTextListFormat::ListSquare;
            // The bullet styles share one sign, whatever their depth; other styles take the item's
            // own number or letter from the list.
            line = bullet ? QStringLiteral("\u2022 ") : list->itemText(block) + QLatin1Char(' ');
        }
        for (auto it = block.begin(); !it.atEnd(); ++it)
            line += fragmentText(it.fragment());
        lines << line;
    }
    return lines.join(QLatin1String("<br>"));
}

QString StyledMarkdown::withLink(const QString& before, const QString& link, const QString& href,
                                 const QString& after, const QString& gap)
{
    // Escaping covers double quotes, so href cannot end its attribute early. With gap a single
    // space, "Done.", "More" and "now" read as "Done. More now".
    return before.toHtmlEscaped() + gap.toHtmlEscaped() + QLatin1String("<a href=\"") + href.toHtmlEscaped() +
           QLatin1String("\">") +
           link.toHtmlEscaped() + QLatin1String("</a> ") + after.toHtmlEscaped();
}

} // namespace velmora
