#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>

namespace velmora {

// One act of the live mark: a blink, or a glance to the side by `glance` mark units (negative to
// the left).
struct MarkAct {
    enum Kind { Blink, Glance };
    Kind kind = Blink;
    double glance = 0;
    bool operator==(const MarkAct&) const = default;
};

// An act and how long after the previous step it falls due, in seconds.
struct MarkStep {
    double delay = 0;
    MarkAct act;
    bool operator==(const MarkStep&) const = default;
};

// The draws of the live mark's life: a generator seeded once (from the system's random source in
// the app, from a fixed number in tests).
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

    // In [lo, hi]; drawn half-open, which a closed range of doubles cannot tell apart.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    // In [0, 1).
    double unit() { return uniform(0, 1); }
    bool coin() { return std::bernoulli_distribution(0.5)(engine_); }
    // A whole number in [lo, hi].
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

private:
    std::mt19937_64 engine_;
};

// When the live mark blinks and glances. Every cycle ends with a blink 4 to 9 s after the previous
// cycle ended; in 35 % of the cycles the eyes first glance 1.8 to 2.8 mark units left or right
// (equal chance) 1.5 to 3 s into it, and the cycle's blink waits queued behind the glance.
template <class Random = SeededRandom>
class MarkLife {
public:
    explicit MarkLife(Random random) : random_(std::move(random)) {}

    MarkStep next()
    {
        if (queued_) {
            const MarkStep step = *queued_;
            queued_.reset();
            return step;
        }
        const double interval = random_.uniform(4, 9);
        if (random_.unit() >= 0.35)
            return {interval, {MarkAct::Blink, 0}};
        const double lead = random_.uniform(1.5, std::min(interval - 1, 3.0));
        const bool right = random_.coin();
        queued_ = MarkStep{interval - lead, {MarkAct::Blink, 0}};
        const double amplitude = random_.uniform(1.8, 2.8);
        return {lead, {MarkAct::Glance, right ? amplitude : -amplitude}};
    }

    Random& random() { return random_; }

private:
    Random random_;
    std::optional<MarkStep> queued_;
};

} // namespace velmora
