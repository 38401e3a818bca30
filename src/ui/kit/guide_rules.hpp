#pragma once

#include <QString>
#include <QStringList>

#include "ui/kit/curves.hpp"

// The guide player's rules: which scene shows, how scenes enter and leave, the caption shown.
namespace velmora::GuideRules {

// How far a scene moves as it enters or leaves the stage.
inline constexpr double stageMove = 28;

// The identity of the shown scene: a new one replaces the scene view, which then plays afresh.
// "2-false" for step 2 without Reduce Motion.
QString sceneKey(int index, bool reduce);

// Where the entering scene starts and where the leaving one ends, along x (right positive); both
// fade. Under Reduce Motion they only fade.
struct StageShift {
    double enter = 0;
    double exit = 0;
    bool operator==(const StageShift&) const = default;
};
StageShift stageShift(bool reduce, bool forward);

// The caption of step `index`, or "" when there is none.
QString caption(const QStringList& captions, int index);

// The scene drawn for step `index` among `scenes` of them: the last stands for every later step.
// -1 when there is none.
int sceneFor(int index, int scenes);

// The animation of a step made with the arrows or the dots.
Curve stepCurve(bool reduce);
// The animation of an automatic advance.
Curve advanceCurve();

} // namespace velmora::GuideRules
