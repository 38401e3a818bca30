/*
 * Checks how Markdown is reduced to the few tags a styled text needs: emphasis, links and line
 * breaks become tags, and the rest is escaped so that it appears as typed. The first test compares
 * whole texts with their exact output, the second a line put together from separate texts and a
 * link.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/styled_markdown.hpp"

namespace velmora {
namespace {

TEST(StyledMarkdown, KeepsEmphasisAndLinksAndShowsEverythingElseAsText)
{
    struct Case {
        const char* markdown;
        const char* styled;
    };
    // Escaping reaches into the link's address too, where & becomes an entity. Paragraphs and list
    // items are joined by a single break, with none after the last.
    const std::vector<Case> cases{
        {"", ""},
        {"Plain words", "Plain words"},
        {"Delete the *old* one, then **add** it", "Delete the <i>old</i> one, then <b>add</b> it"},
        {"***both***", "<b><i>both</i></b>"},
        {"a < b & \"c\"", "a &lt; b &amp; &quot;c&quot;"},
        {"<b>raw</b> <script>x</script>", "&lt;b&gt;raw&lt;/b&gt; &lt;script&gt;x&lt;/script&gt;"},
        {"[the page](https://example.org/a?b=1&c=2)",
         "<a href=\"https://example.org/a?b=1&amp;c=2\">the page</a>"},
        {"First.\n\nSecond.", "First.<br>Second."},
        {"- one\n- two", "\u2022 one<br>\u2022 two"},
        {"1. one\n2. two", "1. one<br>2. two"},
        {"*unclosed", "*unclosed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StyledMarkdown::from(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.styled)) << c.markdown;
}

TEST(StyledMarkdown, TextsAroundALinkStayText)
{
    // The link's title is plain text, so its asterisks stay. The last argument goes between the
    // first text and the link only; the space after the link is there in both cases.
    EXPECT_EQ(StyledMarkdown::withLink("Paste <it> here.", "the *page*", "https://example.org/?a=1&b=2", "· a & b", " "),
              "Paste &lt;it&gt; here. <a href=\"https://example.org/?a=1&amp;b=2\">the *page*</a> · a &amp; b");
    // Japanese and Chinese put nothing after their full stop.
    EXPECT_EQ(StyledMarkdown::withLink("貼り付けてください。", "開く", "https://example.org/", "· 保存", ""),
              "貼り付けてください。<a href=\"https://example.org/\">開く</a> · 保存");
}

} // namespace
} // namespace velmora
