#pragma once

#include <functional>
#include <memory>

#include "ui/kit/pausable_clock.hpp"
#include "ui/kit/wake_timer.hpp"

namespace velmora {

// Which picture of the orb's loop shows: `count` pictures spread evenly over 24 seconds, picture i
// at i × 24 / count seconds into each cycle. Paused, it holds its picture and keeps no timer;
// resumed, it goes on from that picture. It wakes once per picture while playing.
class OrbPlayback {
public:
    OrbPlayback(Clock now, std::unique_ptr<WakeTimer> timer, std::function<void(int)> show);

    // A loop of `count` pictures, starting at picture `from`; playing or paused as before.
    void start(int count, int from = 0);
    // No loop (a still picture shows instead).
    void clear();
    void setPlaying(bool playing);

    bool playing() const { return !clock_.paused(); }
    int count() const { return count_; }
    // The picture showing; -1 without a loop.
    int frame() const { return frame_; }

private:
    void tick();
    double slot() const;

    Clock now_;
    std::unique_ptr<WakeTimer> timer_;
    std::function<void(int)> show_;
    PausableClock clock_;
    int count_ = 0;
    int from_ = 0;
    int frame_ = -1;
};

} // namespace velmora
