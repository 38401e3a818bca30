#pragma once

#include <utility>

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

// Handing work back to a loop from another thread.
namespace velmora::LoopPost {

// Posts `fn` to `loop` from any thread, the loop counted as busy until the post has returned, not
// only until `fn` has run. Waking the loop is the last step of a post: once `fn` has run, a loop with
// nothing else to do ends and its owner may destroy it while this thread is still waking it.
// `loop` must be alive when this is called; work handed to another thread carries a work guard (or
// a tracked executor) of its loop for that.
template <class Executor, class Fn>
void post(const Executor& loop, Fn&& fn)
{
    const auto busy = asio::make_work_guard(loop);
    asio::post(loop, std::forward<Fn>(fn));
}

} // namespace velmora::LoopPost
