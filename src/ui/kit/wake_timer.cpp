#include "ui/kit/wake_timer.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include <QPointer>
#include <QTimer>

namespace velmora {

double uptimeSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

class EventLoopWake final : public WakeTimer {
public:
    explicit EventLoopWake(QObject* owner) : timer_(new QTimer(owner))
    {
        // A coarse timer may fire up to 5 % early; the loops would then only wait again.
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, [this] {
            // The wake may start the next wait.
            Wake wake = std::move(wake_);
            wake_ = nullptr;
            if (wake)
                wake();
        });
    }

    void start(double seconds, Wake wake) override
    {
        wake_ = std::move(wake);
        constexpr double longest = std::numeric_limits<int>::max();
        const double ms = std::ceil(seconds * 1000.0);
        timer_->start(ms > 0 ? static_cast<int>(std::min(ms, longest)) : 0);
    }

    void stop() override
    {
        timer_->stop();
        wake_ = nullptr;
    }

    bool pending() const override { return timer_->isActive(); }

    ~EventLoopWake() override { delete timer_.data(); }
    EventLoopWake(const EventLoopWake&) = delete;
    EventLoopWake& operator=(const EventLoopWake&) = delete;

private:
    // Gone only with its owner, which then no longer asks for wake-ups.
    QPointer<QTimer> timer_;
    Wake wake_;
};

} // namespace

std::unique_ptr<WakeTimer> WakeTimer::make(QObject* owner)
{
    return std::make_unique<EventLoopWake>(owner);
}

namespace {

const ViewTiming realTiming{uptimeSeconds, &WakeTimer::make};
std::optional<ViewTiming> replaced;

} // namespace

const ViewTiming& ViewTiming::current()
{
    return replaced ? *replaced : realTiming;
}

void ViewTiming::replace(std::optional<ViewTiming> timing)
{
    replaced = std::move(timing);
}

} // namespace velmora
