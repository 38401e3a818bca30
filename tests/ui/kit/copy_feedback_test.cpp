/*
 * Drives CopyFeedback with a clock and wake timer the test controls, so presses and their resets
 * happen at exact times without real waiting.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "fake_timing.hpp"
#include "ui/kit/copy_feedback.hpp"

namespace velmora {
namespace {

TEST(CopyFeedback, EachPressTakesTheMarkAway1point2SecondsLater)
{
    test::FakeTiming timing;
    CopyFeedback button(timing.clock(), timing.timer());
    EXPECT_FALSE(button.copied());

    button.copy(QStringLiteral("http://kitchen-pc.local:8765"));
    EXPECT_TRUE(button.copied());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://kitchen-pc.local:8765"));

    timing.now() += 0.5;
    button.copy(QStringLiteral("again"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("again"));
    ASSERT_TRUE(timing.wait());
    // The presses came at 0 and 0.5 s, so the first reset, due at 1.2 s, is 0.7 s away.
    EXPECT_DOUBLE_EQ(*timing.wait(), 0.7) << "the first press's reset stays where it was";

    timing.fire();
    EXPECT_FALSE(button.copied()) << "1.2 s after the first press";
    ASSERT_TRUE(timing.wait());
    EXPECT_DOUBLE_EQ(*timing.wait(), 0.5);

    timing.now() += 0.2;
    button.copy(QStringLiteral("third"));
    EXPECT_TRUE(button.copied());
    // The third press came at 1.4 s, yet the reset due at 1.7 s still clears its mark; the last
    // fire() serves the third press's own reset at 2.6 s.
    timing.fire();  // the second press's reset
    EXPECT_FALSE(button.copied());
    timing.fire();
    EXPECT_FALSE(timing.wait()) << "nothing left to wait for";
}

} // namespace
} // namespace velmora
