/*
 * Checks where the reduced-motion setting comes from, how long an animation's curve stays current,
 * and how the desktop's answer about animations is read.
 */
#include <vector>

#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "ui/kit/desktop_motion.hpp"
#include "ui/kit/motion.hpp"

namespace velmora {
namespace {

TEST(Motion, ReduceComesFromTheEnvironmentUnlessSet)
{
    test::ScopedEnv env;
    env.set("VELMORA_REDUCE_MOTION", "1");
    Motion motion(nullptr);
    EXPECT_TRUE(motion.reduce());
    QSignalSpy changed(&motion, &Motion::reduceChanged);
    // Reduced motion is already on through the environment, so setting it again changes nothing
    // and sends no signal.
    motion.setReduce(true);
    EXPECT_EQ(changed.count(), 0);
    motion.setReduce(false);
    EXPECT_FALSE(motion.reduce());
    EXPECT_EQ(changed.count(), 1);
    // Dropping the set value brings the environment's answer back, which is a second change.
    motion.clearReduce();
    EXPECT_TRUE(motion.reduce());
    EXPECT_EQ(changed.count(), 2);

    env.set("VELMORA_REDUCE_MOTION", "0");
    EXPECT_FALSE(Motion(nullptr).reduce());
}

TEST(Motion, ATransactionHoldsItsCurveOnlyWhileItsChangeRuns)
{
    Motion motion(nullptr);
    QSignalSpy changed(&motion, &Motion::txChanged);
    std::vector<int> seen;
    // The inner transaction takes over and then gives the outer curve back. That makes four
    // signals: outer begins, inner begins, outer returns, outer ends.
    motion.animate(motion.snappy(), [&] {
        seen.push_back(motion.tx().duration());
        motion.animate(motion.easeOut(0.2), [&] { seen.push_back(motion.tx().duration()); });
        seen.push_back(motion.tx().duration());
    });
    EXPECT_EQ(seen, (std::vector<int>{motion.snappy().duration(), 200, motion.snappy().duration()}));
    EXPECT_FALSE(motion.tx().animates());
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(motion.snappy(), motion.spring(0.24, 0.85));
}

TEST(DesktopMotion, ReadsTheBooleanHoweverWrapped)
{
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false))));
    EXPECT_EQ(DesktopMotion::animationsOn(wrapped), false);
    EXPECT_EQ(DesktopMotion::animationsOn(QVariant(true)), true);
    // Numbers and strings are not converted; no value means no usable answer, which is different
    // from animations being off.
    EXPECT_EQ(DesktopMotion::animationsOn(QVariant(1)), std::nullopt);
    EXPECT_EQ(DesktopMotion::animationsOn(QVariant(QStringLiteral("false"))), std::nullopt);
    EXPECT_EQ(DesktopMotion::animationsOn(QVariant()), std::nullopt);
}

} // namespace
} // namespace velmora
