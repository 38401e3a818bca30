#pragma once

namespace velmora {

// Seconds elapsed since a start, not counting the time spent paused: a paused clock reads the
// same until it resumes, and goes on from there. Times come from the caller's monotonic clock.
class PausableClock {
public:
    // Zero, paused.
    PausableClock() = default;

    // Back to zero; running or paused as it was.
    void reset(double now)
    {
        origin_ = now;
        frozen_ = 0;
    }
    void pause(double now)
    {
        if (paused_)
            return;
        frozen_ = now - origin_;
        paused_ = true;
    }
    void resume(double now)
    {
        if (!paused_)
            return;
        origin_ = now - frozen_;
        paused_ = false;
    }
    bool paused() const { return paused_; }
    double elapsed(double now) const { return paused_ ? frozen_ : now - origin_; }

private:
    double origin_ = 0;  // when a running clock read zero
    double frozen_ = 0;  // what a paused clock reads
    bool paused_ = true;
};

} // namespace velmora
