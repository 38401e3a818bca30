#include "core/conversation/chooser_tables.hpp"

#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/system_error.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/loop_post.hpp"
#include "core/conversation/chooser.hpp"

namespace velmora {

ChooserTables::ChooserTables(asio::any_io_executor core)
    : core_(std::move(core)), ended_(core_, asio::steady_timer::time_point::max())
{
}

std::shared_ptr<ChooserTables> ChooserTables::start(asio::any_io_executor core, asio::any_io_executor workers,
                                                    std::function<void()> build)
{
    std::shared_ptr<ChooserTables> self(new ChooserTables(core));
    if (!build)
        build = Chooser::prepare;
    // The loop counts the build as its own work, so it runs until the end is posted back.
    auto back = asio::prefer(std::move(core), asio::execution::outstanding_work.tracked);
    asio::post(workers, [self, back = std::move(back), build = std::move(build)]() mutable {
        try {
            build();
        } catch (...) {
            // Nothing is lost: a Chooser call builds what is missing itself.
        }
        // The tables go back with the end, so their timer is let go on the core thread: released here,
        // it could outlive the loop, which may end as soon as `back` is gone.
        LoopPost::post(back, [self = std::move(self)] {
            self->built_ = true;
            self->ended_.cancel();
        });
    });
    return self;
}

asio::awaitable<void> ChooserTables::ready()
{
    // Keeps the timer alive while this waits, whatever the owner does meanwhile.
    const auto self = shared_from_this();
    while (!built_) {
        try {
            co_await ended_.async_wait(asio::use_awaitable);
        } catch (const asio::system_error&) {
            if (!built_)
                throw; // this wait was cancelled, not ended by the build
        }
    }
}

} // namespace velmora
