/*
 * Covers a step-by-step guide in two layers. GuideRules turns plain values into keys, shifts,
 * captions, scene indexes and curves, and GuideState holds the current values and announces what
 * changes. The state tests set one property at a time and count signals, so a change that should
 * leave the scene or caption alone is caught if it signals. The step index and the caption index
 * are set separately, which lets the caption lag behind the scene.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/guide_rules.hpp"
#include "ui/kit/guide_state.hpp"

namespace velmora {
namespace {

TEST(GuideRules, SceneKeyNamesTheStepAndReduceMotion)
{
    EXPECT_EQ(GuideRules::sceneKey(2, false), "2-false");
    EXPECT_EQ(GuideRules::sceneKey(0, true), "0-true");
    EXPECT_EQ(GuideRules::sceneKey(11, false), "11-false");
}

TEST(GuideRules, ScenesSlideInTheStepsDirectionAndOnlyFadeUnderReduceMotion)
{
    struct Case {
        bool reduce;
        bool forward;
        double enter;
        double exit;
    };
    // The two shifts have opposite signs so that both scenes travel the same way: going forward,
    // the new one starts at 28 while the old one leaves towards -28.
    const Case cases[] = {
        {false, true, 28, -28},
        {false, false, -28, 28},
        {true, true, 0, 0},
        {true, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto shift = GuideRules::stageShift(c.reduce, c.forward);
        EXPECT_EQ(shift.enter, c.enter) << "reduce " << c.reduce << " forward " << c.forward;
        EXPECT_EQ(shift.exit, c.exit) << "reduce " << c.reduce << " forward " << c.forward;
    }
}

TEST(GuideRules, CaptionsAndScenesOutOfRange)
{
    const QStringList captions{"a", "b"};
    EXPECT_EQ(GuideRules::caption(captions, 1), "b");
    EXPECT_EQ(GuideRules::caption(captions, 2), "");
    // An index outside the list on either side gives an empty string instead of an invalid read.
    EXPECT_EQ(GuideRules::caption(captions, -1), "");
    EXPECT_EQ(GuideRules::caption({}, 0), "");

    struct Case {
        int index;
        int scenes;
        int scene;
    };
    // The index is held within the scenes there are, so 7 of 5 gives 4 and -1 gives 0. With no
    // scenes there is no valid index, and the result is -1.
    for (const Case c : {Case{0, 5, 0}, Case{4, 5, 4}, Case{7, 5, 4}, Case{-1, 5, 0}, Case{0, 0, -1}})
        EXPECT_EQ(GuideRules::sceneFor(c.index, c.scenes), c.scene) << c.index << " of " << c.scenes;
}

TEST(GuideRules, StepsSpringUnlessReduceMotionFades)
{
    EXPECT_EQ(GuideRules::stepCurve(false), Curves::spring(0.45, 0.9));
    EXPECT_EQ(GuideRules::stepCurve(true), Curves::easeOut(0.2));
    EXPECT_EQ(GuideRules::advanceCurve(), Curves::spring(0.45, 0.9));
}

TEST(GuideState, TheSceneChangesWithTheStepAndReduceMotionOnly)
{
    GuideState state;
    state.setCaptions({"zip", "drag", "done"});
    state.setStepLabels({"Step 1", "Step 2", "Step 3"});
    // Fewer scenes than captions, so that step index 2 runs past the last scene, which has index
    // 1.
    state.setSceneCount(2);
    QSignalSpy scenes(&state, &GuideState::sceneKeyChanged);
    EXPECT_EQ(state.sceneKey(), "0-false");
    EXPECT_EQ(state.sceneIndex(), 0);

    state.setForward(false);  // a click on the shown step's dot keeps the scene
    EXPECT_EQ(scenes.count(), 0);
    // The direction changes the shift but is not part of the scene key, which is why no signal
    // came.
    EXPECT_EQ(state.enterShift(), -28);
    state.setIndex(2);
    EXPECT_EQ(scenes.count(), 1);
    EXPECT_EQ(state.sceneIndex(), 1);  // the last scene draws every later step
    state.setReduce(true);
    EXPECT_EQ(scenes.count(), 2);
    EXPECT_EQ(state.sceneKey(), "2-true");
    EXPECT_EQ(state.enterShift(), 0);
    state.setCaptions({"Zip", "Ziehen", "Fertig"});  // a new language: same scene
    EXPECT_EQ(scenes.count(), 2);
}

TEST(GuideState, TheCaptionFollowsItsOwnIndexAndMayBeMissing)
{
    GuideState state;
    state.setCaptions({"zip", "drag"});
    state.setStepLabels({"Step 1 of 2", "Step 2 of 2"});
    // Created after the captions and labels are set, so only later changes are counted.
    QSignalSpy captions(&state, &GuideState::captionChanged);
    EXPECT_EQ(state.caption(), "zip");
    EXPECT_EQ(state.captionName(), "Step 1 of 2: zip");
    state.setIndex(1);
    EXPECT_EQ(state.caption(), "zip");  // until the old caption has faded out
    state.setCaptionIndex(1);
    EXPECT_EQ(state.caption(), "drag");
    EXPECT_EQ(state.captionName(), "Step 2 of 2: drag");
    // Only setCaptionIndex(1) changed the text; the earlier setIndex(1) left the caption alone and
    // sent nothing.
    EXPECT_EQ(captions.count(), 1);
    state.setCaptionIndex(5);
    EXPECT_EQ(state.caption(), "");
    // Index 5 has neither a label nor a caption, so both parts are empty and only the separator is
    // left.
    EXPECT_EQ(state.captionName(), ": ");

    GuideState empty;
    EXPECT_EQ(empty.caption(), "");
    // A state with no scene count set behaves like sceneFor() with zero scenes.
    EXPECT_EQ(empty.sceneIndex(), -1);
}

} // namespace
} // namespace velmora
