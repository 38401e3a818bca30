/*
 * Checks which icon style a choice resolves to in light and in dark appearance.
 */
#include <gtest/gtest.h>

#include "ui/kit/icon_styles.hpp"

namespace velmora {
namespace {

TEST(IconStyles, ChoicesResolveWithTheAppearance)
{
    struct Case {
        const char* choice;
        const char* light;
        const char* dark;
    };
    // Names match by exact case, so "Glow" and the empty choice resolve like "automatic": white in
    // light, black in dark.
    const Case cases[] = {
        {"automatic", "white", "black"},
        {"glow", "glow", "glow"},
        {"black", "black", "black"},
        {"white", "white", "white"},
        {"", "white", "black"},
        {"Glow", "white", "black"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconStyles::resolved(c.choice, false), c.light) << c.choice;
        EXPECT_EQ(IconStyles::resolved(c.choice, true), c.dark) << c.choice;
    }
}

} // namespace
} // namespace velmora
