/*
 * Checks that the phone's screen colours follow the shared theme while the colours of the device
 * itself stay fixed. Each case compares the static set for an appearance with what a live object
 * returns after the theme is switched.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/colors.hpp"
#include "ui/kit/phone_colors.hpp"
#include "ui/kit/theme.hpp"

namespace velmora {
namespace {

TEST(PhoneColors, FollowTheAppearanceTheDeviceDoesNot)
{
    struct Case {
        bool dark;
        PhoneColors::Set set;
    };
    const Case cases[] = {
        {false, {Colors::rgb(0xF2F2F7), Colors::rgb(0xFFFFFF), Colors::rgb(0x007AFF), Colors::rgb(0x34C759)}},
        {true, {Colors::rgb(0x000000), Colors::rgb(0x1C1C1E), Colors::rgb(0x0A84FF), Colors::rgb(0x30D158)}},
    };
    PhoneColors colors;
    QSignalSpy changed(&colors, &PhoneColors::changed);
    for (const Case& c : cases) {
        EXPECT_EQ(PhoneColors::of(c.dark), c.set) << c.dark;
        Theme::instance()->setDark(c.dark);
        EXPECT_EQ(colors.screen(), c.set.screen) << c.dark;
        EXPECT_EQ(colors.cell(), c.set.cell) << c.dark;
        EXPECT_EQ(colors.blue(), c.set.blue) << c.dark;
        EXPECT_EQ(colors.green(), c.set.green) << c.dark;
        // The device is the same in both.
        EXPECT_EQ(PhoneColors::body(), Colors::rgb(0x1C1C1E));
        EXPECT_EQ(PhoneColors::island(), Colors::rgb(0x000000));
        EXPECT_EQ(PhoneColors::rim(), Colors::rgb(0xFFFFFF, 0.14));
    }
    // The first case sets light, which is no change, and the second sets dark, so one signal is
    // due. This relies on the shared theme being light on entry.
    EXPECT_EQ(changed.count(), 1);
    // The theme outlives this test, so it is put back to light for those that follow.
    Theme::instance()->setDark(false);
}

} // namespace
} // namespace velmora
