#pragma once

#include <functional>

namespace velmora {

// Every way of quitting goes through here: the window's and the tray's Quit, and the stop
// signals. A quit is confirmed (outside developer mode), then the model shuts down and the event
// loop ends. A second quit while shutting down ends the process at once; a quit or a signal
// while the confirmation is on screen is ignored, since that confirmation is still deciding.
class QuitController {
public:
    enum class State { running, confirming, shuttingDown };

    struct Hooks {
        // False in developer mode: quitting never asks.
        bool ask = true;
        // Asks the user; true to quit. May run a nested event loop.
        std::function<bool()> confirm;
        // Starts the model's shutdown; calls `done` once it has ended.
        std::function<void(std::function<void()> done)> shutdown;
        // Ends the event loop after the shutdown.
        std::function<void()> finish;
        // Ends the process at once, after giving up what another run would wait for.
        std::function<void()> endNow;
    };

    explicit QuitController(Hooks hooks) : hooks_(std::move(hooks)) {}

    // A quit from the user or the session: confirmed first.
    void requestQuit() { quit(true); }
    // SIGTERM or SIGINT: no confirmation.
    void requestStop() { quit(false); }

    State state() const { return state_; }

private:
    void quit(bool confirm);

    Hooks hooks_;
    State state_ = State::running;
};

} // namespace velmora
