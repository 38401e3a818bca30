/*
 * Checks the rules that turn a button's phase, titles and disabled flag into what it shows and
 * whether it takes clicks. The first three tests call the free functions, mostly with tables of
 * cases. The last goes through the StatefulRules object, which is filled by setters and derives
 * its label, titles, spinner and enabled state from them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/stateful_rules.hpp"

namespace velmora {
namespace {

using namespace StatefulButtonRules;

TEST(StatefulButton, LabelIsThePhasesTitleElseTheTitle)
{
    // The four titles stand for idle, busy, done and failed, in that order. The second set gives
    // only the first, so the other three phases must fall back to it.
    const Titles all{"Save", "Saving…", "Saved", "Try again"};
    const Titles only{"Make", std::nullopt, std::nullopt, std::nullopt};
    const struct {
        ButtonPhase::Phase phase;
        std::string withAll, withOnly;
    } cases[] = {
        {ButtonPhase::Idle, "Save", "Make"},
        {ButtonPhase::Busy, "Saving…", "Make"},
        {ButtonPhase::Done, "Saved", "Make"},
        {ButtonPhase::Failed, "Try again", "Make"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(label(all, c.phase), c.withAll) << c.phase;
        EXPECT_EQ(label(only, c.phase), c.withOnly) << c.phase;
    }
}

TEST(StatefulButton, RefusesClicksWhileBusyOrWhenDisabled)
{
    // The indicator follows the phase alone: a disabled button that is done still shows its
    // checkmark. Failed stays enabled, so that the action can be tried again.
    const struct {
        ButtonPhase::Phase phase;
        bool disabled, enabled;
        Indicator indicator;
    } cases[] = {
        {ButtonPhase::Idle, false, true, Indicator::none},       {ButtonPhase::Busy, false, false, Indicator::spinner},
        {ButtonPhase::Done, false, true, Indicator::checkmark},  {ButtonPhase::Failed, false, true, Indicator::none},
        {ButtonPhase::Idle, true, false, Indicator::none},       {ButtonPhase::Done, true, false, Indicator::checkmark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enabled(c.phase, c.disabled), c.enabled) << c.phase << " " << c.disabled;
        EXPECT_EQ(indicator(c.phase), c.indicator) << c.phase;
    }
}

TEST(StatefulButton, ReservesRoomForEveryGivenTitle)
{
    EXPECT_EQ(present({"Add", "Adding…", std::nullopt, "Failed"}), (std::vector<std::string>{"Add", "Adding…", "Failed"}));
    EXPECT_EQ(present({"Add", std::nullopt, std::nullopt, std::nullopt}), (std::vector<std::string>{"Add"}));
}

TEST(StatefulButton, QmlRulesTreatAnEmptyPhaseTitleAsNone)
{
    StatefulRules rules;
    rules.setTitle("Add");
    // An empty string counts as no title, so busy shows "Add" and titles() holds two entries,
    // while the spinner still comes from the phase.
    rules.setBusyTitle("");
    rules.setDoneTitle("Added");
    rules.setPhase(ButtonPhase::Busy);
    EXPECT_EQ(rules.label(), "Add");
    EXPECT_FALSE(rules.enabled());
    EXPECT_TRUE(rules.spinner());
    EXPECT_EQ(rules.titles(), (QStringList{"Add", "Added"}));
    rules.setPhase(42);  // not a phase: idle
    EXPECT_EQ(rules.label(), "Add");
    EXPECT_TRUE(rules.enabled());
}

} // namespace
} // namespace velmora
