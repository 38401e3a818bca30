#include "ui/kit/guide_rules.hpp"

#include <algorithm>

namespace velmora::GuideRules {

QString sceneKey(int index, bool reduce)
{
    return QString::number(index) + QLatin1Char('-') + (reduce ? QLatin1String("true") : QLatin1String("false"));
}

StageShift stageShift(bool reduce, bool forward)
{
    if (reduce)
        return {};
    // Forward: the new scene comes in from the right and the old one leaves to the left.
    return forward ? StageShift{stageMove, -stageMove} : StageShift{-stageMove, stageMove};
}

QString caption(const QStringList& captions, int index)
{
    return index >= 0 && index < captions.size() ? captions.at(index) : QString();
}

int sceneFor(int index, int scenes)
{
    if (scenes <= 0)
        return -1;
    return std::clamp(index, 0, scenes - 1);
}

Curve stepCurve(bool reduce)
{
    return reduce ? Curves::easeOut(0.2) : Curves::spring(0.45, 0.9);
}

Curve advanceCurve()
{
    return Curves::spring(0.45, 0.9);
}

} // namespace velmora::GuideRules
