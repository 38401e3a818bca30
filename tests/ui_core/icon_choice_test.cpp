/*
 * Tests how the user's icon choice becomes a concrete icon and how both enums map to their stored
 * names and resource names.
 */
#include <gtest/gtest.h>

#include "ui/icon_choice.hpp"

namespace velmora {
namespace {

TEST(IconChoice, ResolvesAutomaticAgainstTheAppearanceOnly)
{
    struct Case {
        IconChoice choice;
        AppIcon light;
        AppIcon dark;
    };
    // Only automatic depends on the appearance, and it contrasts with it: white in light mode,
    // black in dark mode.
    const Case cases[] = {
        {IconChoice::automatic, AppIcon::white, AppIcon::black},
        {IconChoice::glow, AppIcon::glow, AppIcon::glow},
        {IconChoice::black, AppIcon::black, AppIcon::black},
        {IconChoice::white, AppIcon::white, AppIcon::white},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolved(c.choice, false), c.light) << rawValue(c.choice);
        EXPECT_EQ(resolved(c.choice, true), c.dark) << rawValue(c.choice);
    }
}

TEST(IconChoice, CasesRawValuesAndResources)
{
    std::vector<std::string_view> styles;
    for (const AppIcon s : allAppIcons)
        styles.push_back(rawValue(s));
    // Order is checked along with the names, so inserting or moving a case in allAppIcons fails
    // here.
    EXPECT_EQ(styles, (std::vector<std::string_view>{"glow", "black", "white"}));
    std::vector<std::string_view> choices;
    for (const IconChoice c : allIconChoices)
        choices.push_back(rawValue(c));
    EXPECT_EQ(choices, (std::vector<std::string_view>{"automatic", "glow", "black", "white"}));

    EXPECT_EQ(resource(AppIcon::glow), "Velmora");
    EXPECT_EQ(resource(AppIcon::black), "Velmora-Black");
    EXPECT_EQ(resource(AppIcon::white), "Velmora-White");

    // automatic is a choice but not an icon, so only iconChoiceFrom accepts it; parsing is
    // case-sensitive.
    EXPECT_EQ(appIconFrom("automatic"), std::nullopt);
    EXPECT_EQ(iconChoiceFrom("automatic"), IconChoice::automatic);
    EXPECT_EQ(appIconFrom("Glow"), std::nullopt);
}

} // namespace
} // namespace velmora
