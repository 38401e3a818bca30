#pragma once

#include <functional>

#include <QObject>

namespace velmora::detail {

// How postToMain reaches the main thread. The calls wait in a queue of our own, under a lock a
// thread checker can see; Qt carries only a wake-up by name, which it alone makes, queues and
// frees (its own queue is guarded inside the Qt library, out of such a checker's sight).
class MainWaker final : public QObject {
    Q_OBJECT

public:
    // Queues `fn` and wakes the main thread, which runs one waiting call per wake-up, oldest first.
    // Any thread; the application object must exist.
    static void post(std::function<void()> fn);

    Q_INVOKABLE void runOne();
};

} // namespace velmora::detail
