#include "core/async/loop_post.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// An executor of `ctx` whose post, once the work is queued, calls `waking` before it returns: the
// time a real post still spends waking the loop's thread, stretched so that a test can look.
class SlowWaker {
public:
    SlowWaker(asio::io_context& ctx, std::function<void()> waking) : ctx_(&ctx), waking_(std::move(waking)) {}

    asio::execution_context& context() const noexcept { return *ctx_; }
    void on_work_started() const noexcept { ctx_->get_executor().on_work_started(); }
    void on_work_finished() const noexcept { ctx_->get_executor().on_work_finished(); }
    template <class F, class A>
    void dispatch(F&& f, const A& a) const
    {
        post(std::forward<F>(f), a);
    }
    template <class F, class A>
    void post(F&& f, const A& a) const
    {
        ctx_->get_executor().post(std::forward<F>(f), a);
        waking_();
    }
    template <class F, class A>
    void defer(F&& f, const A& a) const
    {
        post(std::forward<F>(f), a);
    }
    bool operator==(const SlowWaker& other) const noexcept { return ctx_ == other.ctx_; }
    bool operator!=(const SlowWaker& other) const noexcept { return ctx_ != other.ctx_; }

private:
    asio::io_context* ctx_;
    std::function<void()> waking_;
};

// A worker hands its result back with the loop's last piece of work. The loop must not end (and be
// free to be destroyed by its owner) before the post that wakes it has returned.
TEST(LoopPost, TheLoopOutlivesThePostNotOnlyTheWork)
{
    asio::io_context ctx;
    std::atomic<bool> ran{false};
    std::atomic<bool> endedDuringPost{false};
    SlowWaker loop(ctx, [&] {
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (!ran && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        // Long enough for a loop left without work to end.
        const auto end = std::chrono::steady_clock::now() + 300ms;
        while (!ctx.stopped() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        endedDuringPost = ctx.stopped();
    });

    // The hold the handed-off work kept on the loop, given up with the result.
    auto handoff = asio::make_work_guard(ctx);
    std::thread runner([&] { ctx.run(); });
    std::thread worker([&, held = std::move(handoff)]() mutable {
        LoopPost::post(loop, [&ran, held = std::move(held)]() mutable {
            held.reset();
            ran = true;
        });
    });
    worker.join();
    runner.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(endedDuringPost) << "the loop ended while the post was still waking it";
    EXPECT_TRUE(ctx.stopped()) << "and it ends once the post has returned";
}

} // namespace
} // namespace velmora
