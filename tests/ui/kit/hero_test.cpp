#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/hero.hpp"

namespace velmora {
namespace {

using Kind = Hero::Part::Kind;

Hero::Part text(const char* s)
{
    return {Kind::text, QString::fromUtf8(s)};
}
const Hero::Part bot{Kind::bot, {}};
const Hero::Part siri{Kind::siri, {}};

TEST(Hero, PartsSplitAtExactTokensOnly)
{
    struct Case {
        const char* title;
        std::vector<Hero::Part> parts;
        const char* label;
    };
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
    const QString botName = QStringLiteral("Vare\u00A0Zid");
    EXPECT_EQ(Hero::wrapped(Hero::parts(QStringLiteral("Talk to {bot} with {siri}")), botName, QStringLiteral("Siri")),
              QStringLiteral("Talk to Vare\u00A0Zid with Siri"));
    // Text parts are never looked up or changed, braces included.
    EXPECT_EQ(Hero::wrapped(Hero::parts(QStringLiteral("{x} {siri}")), botName, QStringLiteral("S")),
              QStringLiteral("{x} S"));
}

TEST(Hero, MetricsScaleWithTheSize)
{
    EXPECT_DOUBLE_EQ(Hero::pictureSide(22), 24.2);
    EXPECT_DOUBLE_EQ(Hero::gap(22), 4.84);
    EXPECT_DOUBLE_EQ(Hero::lift(22), 7.7);
}

} // namespace
} // namespace velmora
