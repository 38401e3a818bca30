/*
 * Checks the easing curves by sampling them and comparing the samples with the spring motion they
 * stand for. Each SpringCase runs through the three parameterised tests, which look at the path,
 * the overshoot and the duration. Plain tests add a spring calculated by hand, input that must not
 * animate, and the fixed cubic eases. Curves::evaluate takes progress from 0 to 1 while
 * Curves::springValue takes seconds, so the two are matched through the curve's duration.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "ui/kit/curves.hpp"

namespace velmora {
namespace {

// The response is in seconds. The damping is a ratio: below 1 the spring overshoots its target,
// from 1 up it does not.
struct SpringCase {
    double response;
    double damping;
};

class SpringCurve : public ::testing::TestWithParam<SpringCase> {};

// The largest value of the easing along the way.
double peak(const Curve& c)
{
    double top = 0;
    // Both ends are included, 1001 samples in all. The true top may fall between two samples, so
    // the result can be slightly low.
    for (int i = 0; i <= 1000; ++i)
        top = std::max(top, Curves::evaluate(c.bezier, i / 1000.0));
    return top;
}

TEST_P(SpringCurve, EndsAtOneAndFollowsTheSpring)
{
    const auto [response, damping] = GetParam();
    const Curve c = Curves::spring(response, damping);
    ASSERT_TRUE(c.animates());
    // Each cubic segment takes six numbers, two control points and an end point, so the last two
    // numbers are the end of the whole curve and must be exactly (1, 1).
    ASSERT_EQ(c.bezier.size() % 6, 0u);
    EXPECT_LE(c.bezier.size() / 6, std::size_t(Curves::maxSegments));
    EXPECT_EQ(c.bezier[c.bezier.size() - 2], 1.0);
    EXPECT_EQ(c.bezier.back(), 1.0);
    EXPECT_DOUBLE_EQ(Curves::evaluate(c.bezier, 1.0), 1.0);
    EXPECT_NEAR(Curves::evaluate(c.bezier, 0.0), 0.0, 1e-9);

    // Qt's evaluation of the spline stays on the spring's path all along.
    const double seconds = c.durationMs / 1000.0;
    for (int i = 0; i <= 200; ++i) {
        const double u = i / 200.0;
        EXPECT_NEAR(Curves::evaluate(c.bezier, u), Curves::springValue(response, damping, u * seconds), 0.01)
            << "at " << u;
    }
}

TEST_P(SpringCurve, OvershootsOnlyWhenUnderdamped)
{
    const auto [response, damping] = GetParam();
    const double top = peak(Curves::spring(response, damping));
    // The most damped spring below 1 in the list, 0.85, still peaks near 1.006, so 1.0005 is
    // clearly passed; from 1 up only rounding may exceed the target.
    if (damping < 1)
        EXPECT_GT(top, 1.0005);
    else
        EXPECT_LE(top, 1.0 + 1e-6);
}

TEST_P(SpringCurve, LastsUntilTheSpringSettles)
{
    const auto [response, damping] = GetParam();
    const double tolerance = 1e-3;
    const double settle = Curves::settlingTime(response, damping, tolerance);
    // An underdamped spring keeps swinging and could leave the band again on a later swing, so
    // three more responses are scanned in steps of 0.1 ms.
    for (double t = settle; t < settle + 3 * response; t += 1e-4)
        ASSERT_LT(std::abs(Curves::springValue(response, damping, t) - 1), tolerance) << "at " << t;
    // ...and not longer: just before, it was still outside the tolerance.
    EXPECT_GE(std::abs(Curves::springValue(response, damping, settle - 2e-4) - 1), tolerance);
    EXPECT_EQ(Curves::spring(response, damping).durationMs, int(std::lround(settle * 1000)));
}

INSTANTIATE_TEST_SUITE_P(Springs, SpringCurve,
                         ::testing::Values(SpringCase{0.24, 0.85}, SpringCase{0.5, 0.7}, SpringCase{0.45, 0.6},
                                           SpringCase{0.16, 0.85}, SpringCase{0.3, 1.0}, SpringCase{0.4, 1.5}),
                         [](const auto& info) {
                             // GoogleTest names may not contain a decimal point, so the values are
                             // scaled by 100: 0.24 and 0.85 give Response24Damping85.
                             return "Response" + std::to_string(std::lround(info.param.response * 100)) + "Damping" +
                                    std::to_string(std::lround(info.param.damping * 100));
                         });

TEST(SpringCurve, OvershootOfAKnownSpring)
{
    // A spring with damping 0.7 peaks at 1 + exp(-pi * 0.7 / sqrt(1 - 0.49)) = 1.046.
    EXPECT_NEAR(peak(Curves::spring(0.5, 0.7)), 1.046, 0.003);
    // Response 0.5 s and damping 0.7 settle (within 0.001) in about 0.8 s.
    EXPECT_NEAR(Curves::spring(0.5, 0.7).durationMs, 800, 60);
}

TEST(SpringCurve, NothingAnimatesWithoutAResponseOrDamping)
{
    // NaN needs its own case because every ordered comparison with it is false, so a check such as
    // "response <= 0" would let it through.
    for (auto [response, damping] : {std::pair{0.0, 0.8}, {-1.0, 0.8}, {0.3, 0.0}, {0.3, -0.5}, {NAN, 0.8}})
        EXPECT_FALSE(Curves::spring(response, damping).animates()) << response << " " << damping;
}

TEST(StandardEases, AreTheCubicBeziersOverTheirDuration)
{
    const std::tuple<Curve, int, std::vector<double>> cases[] = {
        {Curves::easeIn(0.3), 300, {0.42, 0, 1, 1, 1, 1}},
        {Curves::easeOut(0.2), 200, {0, 0, 0.58, 1, 1, 1}},
        {Curves::easeInOut(0.9), 900, {0.42, 0, 0.58, 1, 1, 1}},
        {Curves::easeOut(0.15), 150, {0, 0, 0.58, 1, 1, 1}},
    };
    for (const auto& [curve, ms, bezier] : cases) {
        EXPECT_EQ(curve.durationMs, ms);
        EXPECT_EQ(curve.bezier, bezier);
    }
    EXPECT_NEAR(Curves::evaluate(Curves::linear(1).bezier, 0.25), 0.25, 1e-6);
    EXPECT_FALSE(Curves::easeOut(0).animates());
    EXPECT_FALSE(Curves::easeOut(-1).animates());
}

} // namespace
} // namespace velmora
