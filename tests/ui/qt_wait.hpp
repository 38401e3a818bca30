#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "ui/model/ui_task.hpp"

namespace velmora::test {

// Spins the main thread's event loop until `done` holds or `limitMs` has passed; gives whether it held.
inline bool spinUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    QTimer tick;  // wakes the wait below now and then, so the limit is looked at
    tick.start(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Spins the event loop for `ms` milliseconds whatever happens.
inline void spinFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    spinUntil([&] { return std::chrono::steady_clock::now() >= end; }, ms + 1000);
}

// Runs a main-thread task to its end and gives its value (or rethrows its error).
template <class T>
T await(UiTask<T> task, int limitMs = 20000)
{
    if (!spinUntil([&] { return task.done(); }, limitMs))
        throw std::runtime_error("the task did not end in time");
    return task.result();
}

} // namespace velmora::test
