/*
 * Moves a quit through running, confirming and shuttingDown; only a declined confirmation leads
 * back to running.
 */
#include "app/quit_controller.hpp"

namespace velmora {

void QuitController::quit(bool confirm)
{
    switch (state_) {
    case State::shuttingDown:
        if (hooks_.endNow)
            hooks_.endNow();
        return;
    case State::confirming:
        return;
    case State::running:
        break;
    }
    if (confirm && hooks_.ask && hooks_.confirm) {
        // Set before confirm(), whose nested event loop can deliver another quit; that one then
        // returns at the switch.
        state_ = State::confirming;
        const bool yes = hooks_.confirm();
        if (!yes) {
            state_ = State::running;
            return;
        }
    }
    state_ = State::shuttingDown;
    hooks_.shutdown([this] {
        if (hooks_.finish)
            hooks_.finish();
    });
}

} // namespace velmora
