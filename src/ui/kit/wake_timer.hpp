#pragma once

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace velmora {

// Seconds on a monotonic clock: what the timing loops (the tour player, the live mark) read.
// Tests hand in a clock of their own.
using Clock = std::function<double()>;
double uptimeSeconds();

// The one pending wake-up of a timing loop, on the thread's event loop. A loop that has nothing to
// wait for holds none, so an idle loop costs no wake-ups. Tests use a fake they fire by hand.
class WakeTimer {
public:
    using Wake = std::function<void()>;

    virtual ~WakeTimer() = default;
    // `wake` runs once after `seconds` (on the next turn of the event loop when not positive),
    // replacing any wake-up still pending.
    virtual void start(double seconds, Wake wake) = 0;
    virtual void stop() = 0;
    virtual bool pending() const = 0;

    // The event loop's timer, to the millisecond and never early. Its QTimer is a child of
    // `owner`, so that what an object has pending can be seen from it.
    static std::unique_ptr<WakeTimer> make(QObject* owner = nullptr);
};

// The clock and the timers of the timing objects that QML makes (tour players, beat scripts, the
// live mark): the
// uptime clock and the event loop's timer, unless a test has put in a fake it drives by hand.
struct ViewTiming {
    Clock now;
    // A timer whose QTimer (if any) is a child of the owner.
    std::function<std::unique_ptr<WakeTimer>(QObject* owner)> makeTimer;

    static const ViewTiming& current();
    // For tests, on the main thread; none puts the real ones back. Objects made before keep theirs.
    static void replace(std::optional<ViewTiming> timing);
};

} // namespace velmora
