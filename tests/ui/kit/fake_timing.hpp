#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "ui/kit/wake_timer.hpp"

namespace velmora::test {

// A clock the test sets and a wake timer the test fires, shared with the object under test.
struct FakeTiming {
    struct State {
        double now = 0;
        std::optional<double> wait;
        WakeTimer::Wake wake;
        int starts = 0;
    };

    class Timer final : public WakeTimer {
    public:
        explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void start(double seconds, Wake wake) override
        {
            state_->wait = seconds;
            state_->wake = std::move(wake);
            ++state_->starts;
        }
        void stop() override
        {
            state_->wait.reset();
            state_->wake = nullptr;
        }
        bool pending() const override { return state_->wait.has_value(); }

    private:
        std::shared_ptr<State> state_;
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    Clock clock() const
    {
        return [s = state] { return s->now; };
    }
    std::unique_ptr<WakeTimer> timer() const { return std::make_unique<Timer>(state); }

    double& now() { return state->now; }
    // The wait of the pending wake-up, if any.
    const std::optional<double>& wait() const { return state->wait; }
    // Moves the clock by the pending wait and wakes the loop, as the event loop would.
    void fire()
    {
        state->now += *state->wait;
        wakeEarly();
    }
    // Wakes the loop without moving the clock.
    void wakeEarly()
    {
        auto wake = std::move(state->wake);
        state->wait.reset();
        state->wake = nullptr;
        wake();
    }
};

} // namespace velmora::test
