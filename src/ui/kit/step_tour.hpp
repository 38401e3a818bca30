#pragma once

#include <optional>

namespace velmora {

// A tour of captioned steps that advances by itself: which step shows and when the next automatic
// advance is due. It never reads a clock: every change takes the time (seconds on a monotonic
// clock) it happens at.
//
// States: manual (nothing scheduled: auto off or a single step), playing (`due` set), paused
// (`left` set: the seconds that were still to run).
struct StepTour {
    int count = 1;
    int index = 0;
    // `auto` in the guides' terms.
    bool autoAdvance = false;
    double dwell = 4.2;
    // Added while the last step shows, before the tour wraps to the first.
    double loopPause = 2.0;
    // How long the tour holds after a step made by hand.
    double manualHold = 10.0;
    std::optional<double> due;
    std::optional<double> left;

    // `k` brought into 0 ..< count, wrapping both ways.
    int wrapped(long long k) const;
    // How long `step` stays before the next automatic advance.
    double interval(int step) const;

    void setAuto(bool on, double at);
    // Advances one step when the advance is due at `at`; true when it did.
    bool tick(double at);
    // Steps by hand.
    void go(long long to, double at);
    void next(double at) { go(static_cast<long long>(index) + 1, at); }
    void previous(double at) { go(static_cast<long long>(index) - 1, at); }

    bool operator==(const StepTour&) const = default;
};

} // namespace velmora
