#include "ui/kit/step_tour.hpp"

namespace velmora {

int StepTour::wrapped(long long k) const
{
    const long long n = count;
    return static_cast<int>(((k % n) + n) % n);
}

double StepTour::interval(int step) const
{
    return step == count - 1 ? dwell + loopPause : dwell;
}

void StepTour::setAuto(bool on, double at)
{
    if (on == autoAdvance)
        return;
    autoAdvance = on;
    left.reset();
    if (!on || count < 2) {
        due.reset();
        return;
    }
    due = at + interval(index);
}

bool StepTour::tick(double at)
{
    if (!due || at < *due)
        return false;
    index = (index + 1) % count;
    const double every = interval(index);
    // Keeps the cadence when a tick comes a little late, but after a long stall waits a full
    // interval from now instead of catching up.
    due = at < *due + every ? *due + every : at + every;
    return true;
}

void StepTour::go(long long to, double at)
{
    index = wrapped(to);
    if (count < 2 || !autoAdvance)
        return;
    if (left)
        left = manualHold;
    else
        due = at + manualHold;
}

} // namespace velmora
