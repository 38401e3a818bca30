#pragma once

#include <functional>
#include <memory>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>

namespace velmora {

// The one build of the bot chooser's tables (Chooser::prepare: every language's word lists and the
// Mandarin transliterator, about 200 ms), run off the core thread, and the wait for it on the core loop.
//
// The chooser's owner calls start() when it starts, with its core executor and an executor whose
// threads may block (a worker pool); the build begins at once. Before its first Chooser call a request
// awaits ready() on the core loop: at once when the tables are built, else when the build ends, while
// the loop serves everything else. Keep the core loop running until the workers are done (join the
// pool before stopping the loop): the build's end is posted back to it.
class ChooserTables : public std::enable_shared_from_this<ChooserTables> {
public:
    // `build` stands in for Chooser::prepare in tests.
    static std::shared_ptr<ChooserTables> start(asio::any_io_executor core, asio::any_io_executor workers,
                                                std::function<void()> build = {});

    // On the core loop: whether the build has ended.
    bool built() const { return built_; }
    // On the core loop: resumes once the build has ended. Cancelling the awaiting task ends the wait
    // with operation_aborted and leaves the build and the other waiters alone.
    asio::awaitable<void> ready();

private:
    explicit ChooserTables(asio::any_io_executor core);

    asio::any_io_executor core_;
    asio::steady_timer ended_; // never expires; cancelled when the build ends, which wakes every waiter
    bool built_ = false;
};

} // namespace velmora
