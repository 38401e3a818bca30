/*
 * Checks the path of a title: parts cuts it at its tokens, then label joins the parts into plain
 * text, or wrapped puts the caller's names in. The wrapped form must also keep words of unspaced
 * scripts whole, so one test compares the joined text directly and another lays out the real
 * translated titles and looks at every line break.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QFont>
#include <QTextLayout>

#include "ui/kit/hero.hpp"
#include "ui/l10n.hpp"

namespace velmora {
namespace {

using Kind = Hero::Part::Kind;

Hero::Part text(const char* s)
{
    return {Kind::text, QString::fromUtf8(s)};
}
// A token part carries no text of its own; the name comes later, from label or from the arguments
// of wrapped.
const Hero::Part bot{Kind::bot, {}};
const Hero::Part siri{Kind::siri, {}};

TEST(Hero, PartsSplitAtExactTokensOnly)
{
    struct Case {
        const char* title;
        std::vector<Hero::Part> parts;
        const char* label;
    };
    // Tokens match exactly and by case, and anything else in braces stays inside the surrounding
    // text. Neighbouring tokens leave no empty text part between them: "{siri}{siri}" gives two
    // parts, while "{{bot}}" gives three, because the outer braces are plain text.
    const std::vector<Case> cases{
        {"", {}, ""},
        {"Plain title", {text("Plain title")}, "Plain title"},
        {"Talk to {bot} with {siri}", {text("Talk to "), bot, text(" with "), siri}, "Talk to Vare Zid with Siri"},
        {"{bot} and {siri}", {bot, text(" and "), siri}, "Vare Zid and Siri"},
        {"{siri}{siri}", {siri, siri}, "SiriSiri"},
        {"{Bot} { bot } {robot} {siri", {text("{Bot} { bot } {robot} {siri")}, "{Bot} { bot } {robot} {siri"},
        {"{{bot}}", {text("{"), bot, text("}")}, "{Vare Zid}"},
        {"{name} {bot}", {text("{name} "), bot}, "{name} Vare Zid"},
        {"{bot}{bot}x", {bot, bot, text("x")}, "Vare ZidVare Zidx"},
    };
    for (const auto& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(Hero::parts(title), c.parts) << c.title;
        EXPECT_EQ(Hero::label(title), QString::fromUtf8(c.label)) << c.title;
    }
}

TEST(Hero, TheWrappedFormPutsTheGivenNamesInPlaceOfTheTokens)
{
    // The no-break space keeps both halves of the name on one line; label, by contrast, is
    // expected to use an ordinary space.
    const QString botName = QStringLiteral("Vare\u00A0Zid");
    EXPECT_EQ(Hero::wrapped(Hero::parts(QStringLiteral("Talk to {bot} with {siri}")), botName, QStringLiteral("Siri")),
              QStringLiteral("Talk to Vare\u00A0Zid with Siri"));
    // Text parts are never looked up or changed, braces included.
    EXPECT_EQ(Hero::wrapped(Hero::parts(QStringLiteral("{x} {siri}")), botName, QStringLiteral("S")),
              QStringLiteral("{x} S"));
}

TEST(Hero, RunsOfIdeographsKanaAndHangulAreHeldTogether)
{
    // The word joiner has no width and forbids a line break where it stands. It goes between two
    // neighbours of these scripts, but not beside a space, a Latin letter or the full stop, so
    // those places can still break.
    const QString j = QStringLiteral("\u2060");
    const struct {
        QString text, held;
    } cases[] = {
        {QStringLiteral("Talk to "), QStringLiteral("Talk to ")},
        {QStringLiteral("と話そう"), "と" + j + "話" + j + "そ" + j + "う"},
        {QStringLiteral("で"), QStringLiteral("で")},
        {QStringLiteral("对话"), "对" + j + "话"},
        {QStringLiteral("에게 말해 보세요"), "에" + j + "게 말" + j + "해 보" + j + "세" + j + "요"},
        // Kana with their small letters and the long vowel mark, up to the punctuation.
        {QStringLiteral("ドラッグ。"), "ド" + j + "ラ" + j + "ッ" + j + "グ。"},
        {QStringLiteral("Siriで"), QStringLiteral("Siriで")},
        {QStringLiteral("𠀋𠀋"), QStringLiteral("𠀋") + j + QStringLiteral("𠀋")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hero::heldTogether(c.text), c.held) << c.text.toStdString();
}

// Laid out as the page lays the wrapped title out, the titles of the languages written without
// spaces break only at a name or a space, never inside a word, at any width their words fit.
TEST(Hero, TheWrappedTitleBreaksOnlyAtItsNames)
{
    for (Lang lang : {Lang::ja, Lang::zhHans, Lang::zhHant, Lang::ko}) {
        const Tr tr = L10n::load(lang, VELMORA_TEST_RESOURCES);
        const QString title = QString::fromStdString(tr["heroTitle"]);
        const QString text = Hero::wrapped(Hero::parts(title), QStringLiteral("Vare\u00A0Zid"), QStringLiteral("Siri"));
        QFont font;
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")});
        font.setPixelSize(22);
        font.setBold(true);
        for (int width = 160; width <= 400; width += 5) {
            QTextLayout layout(text, font);
            QTextOption option;
            // This mode breaks inside a word when the word does not fit the line, so the widths
            // must start wide enough for the longest held run.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            // createLine returns an invalid line once the text is used up; each line needs its
            // width before the next one is made.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            // Starts at the second line, since no break comes before the first.
            for (int i = 1; i < layout.lineCount(); ++i) {
                // The letters on both sides of the break, word joiners aside.
                const int at = layout.lineAt(i).textStart();
                int before = at - 1;
                while (before > 0 && text.at(before) == QChar(0x2060))
                    --before;
                // heldTogether serves as the judge here: a pair it leaves unchanged may be parted.
                // A break between 話 and そ would fail, because that pair comes back with a joiner
                // in it.
                const QString pair = QString(text.at(before)) + text.at(at);
                EXPECT_EQ(Hero::heldTogether(pair), pair)
                    << code(lang) << " at " << width << ": a line starts inside a word of \"" << text.toStdString()
                    << "\": " << pair.toStdString();
            }
        }
    }
}

TEST(Hero, MetricsScaleWithTheSize)
{
    // At size 22 the factors are 1.1, 0.22 and 0.35.
    EXPECT_DOUBLE_EQ(Hero::pictureSide(22), 24.2);
    EXPECT_DOUBLE_EQ(Hero::gap(22), 4.84);
    EXPECT_DOUBLE_EQ(Hero::lift(22), 7.7);
}

} // namespace
} // namespace velmora
