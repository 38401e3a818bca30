#include "ui/model/main_waker.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

namespace velmora::detail {

namespace {

// Never freed: a call may be posted until the process ends.
struct Queue {
    std::mutex lock;
    std::deque<std::function<void()>> calls;
};

Queue& queue()
{
    static auto* const calls = new Queue;
    return *calls;
}

// Made on the main thread as the application object is built, before any call can be posted.
std::atomic<QObject*> theWaker = nullptr;

void makeWaker()
{
    theWaker.store(new MainWaker, std::memory_order_release);  // never freed
}
Q_COREAPP_STARTUP_FUNCTION(makeWaker)

} // namespace

void MainWaker::post(std::function<void()> fn)
{
    {
        std::lock_guard guard(queue().lock);
        queue().calls.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(theWaker.load(std::memory_order_acquire), "runOne", Qt::QueuedConnection);
}

void MainWaker::runOne()
{
    std::function<void()> call;
    {
        std::lock_guard guard(queue().lock);
        if (queue().calls.empty())
            return;
        call = std::move(queue().calls.front());
        queue().calls.pop_front();
    }
    call();  // and freed here, on the main thread, with what it holds (a QPointer, a result, a task's state)
}

} // namespace velmora::detail
