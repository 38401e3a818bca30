/*
 * Keeps the guide player's inputs and derives what a view shows, leaving the calculations to
 * GuideRules. A setter ignores an equal value, else stores it, signals it and, for all but the
 * direction, calls derive(), which signals only outputs that differ. Shifts and curves are
 * computed on each read.
 */
#include "ui/kit/guide_state.hpp"

#include "ui/kit/guide_rules.hpp"

namespace velmora {

GuideState::GuideState(QObject* parent) : QObject(parent)
{
    // Sets the starting outputs: key "0-false", scene -1, an empty caption and the name ": ".
    derive();
}

void GuideState::setCaptions(const QStringList& captions)
{
    if (captions == captions_)
        return;
    captions_ = captions;
    emit captionsChanged();
    derive();
}

void GuideState::setStepLabels(const QStringList& labels)
{
    if (labels == stepLabels_)
        return;
    stepLabels_ = labels;
    emit stepLabelsChanged();
    derive();
}

void GuideState::setSceneCount(int count)
{
    if (count == sceneCount_)
        return;
    sceneCount_ = count;
    emit sceneCountChanged();
    derive();
}

void GuideState::setCaptionIndex(int index)
{
    if (index == captionIndex_)
        return;
    captionIndex_ = index;
    emit captionIndexChanged();
    derive();
}

void GuideState::setIndex(int index)
{
    if (index == index_)
        return;
    index_ = index;
    // Handlers of this signal still read the old scene key; derive() updates it afterwards.
    emit indexChanged();
    derive();
}

void GuideState::setForward(bool forward)
{
    if (forward == forward_)
        return;
    forward_ = forward;
    emit forwardChanged();
    emit shiftChanged();
}

void GuideState::setReduce(bool reduce)
{
    if (reduce == reduce_)
        return;
    reduce_ = reduce;
    emit reduceChanged();
    emit shiftChanged();
    // The key ends in this flag, so the scene is replaced even at the same step.
    derive();
}

double GuideState::enterShift() const
{
    return GuideRules::stageShift(reduce_, forward_).enter;
}

double GuideState::exitShift() const
{
    return GuideRules::stageShift(reduce_, forward_).exit;
}

MotionCurve GuideState::stepCurve() const
{
    return MotionCurve(GuideRules::stepCurve(reduce_));
}

MotionCurve GuideState::advanceCurve() const
{
    return MotionCurve(GuideRules::advanceCurve());
}

void GuideState::derive()
{
    const QString key = GuideRules::sceneKey(index_, reduce_);
    const int scene = GuideRules::sceneFor(index_, sceneCount_);
    // Either may change alone: with 3 scenes, step 2 to 3 keeps scene 2 but turns "2-false" into
    // "3-false".
    if (key != sceneKey_ || scene != sceneIndex_) {
        sceneKey_ = key;
        sceneIndex_ = scene;
        emit sceneKeyChanged();
    }
    const QString caption = GuideRules::caption(captions_, captionIndex_);
    const QString name = GuideRules::caption(stepLabels_, captionIndex_) + QStringLiteral(": ") + caption;
    // Steps may share a caption yet differ in label, so the name is compared too.
    if (caption != caption_ || name != captionName_) {
        caption_ = caption;
        captionName_ = name;
        emit captionChanged();
    }
}

} // namespace velmora
