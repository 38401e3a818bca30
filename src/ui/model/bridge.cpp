/*
 * Carries work between the main thread and the worker pool and lets main-thread tasks wait.
 * Posting functions move callables across; abandon() and endDetached() dispose of task frames that
 * nobody will resume or collect. CancelToken keeps a shared flag with handlers, and UiSleep hooks
 * into it so that a cancel cuts its timer short.
 */
#include "ui/model/bridge.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include "core/async/wait_time.hpp"
#include "core/async/worker_pool.hpp"
#include "ui/model/main_waker.hpp"

namespace velmora {

void postToMain(std::function<void()> fn)
{
    detail::MainWaker::post(std::move(fn));
}

void postToWorker(std::function<void()> fn)
{
    asio::post(WorkerPool::pool(), std::move(fn));
}

namespace detail {

void UiPromiseBase::abandon()
{
    // If A awaits B and B awaits C, an abandoned C climbs to A, because freeing C alone would
    // leave A and B waiting for good.
    UiPromiseBase* root = this;
    while (root->parent)
        root = root->parent;
    // An owned task is freed by its owner; a detached one by no one else.
    if (root->detached)
        root->self.destroy();
}

void UiPromiseBase::endDetached() noexcept
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Velmora: a background task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "Velmora: a background task failed\n");
        }
    }
    // Comes last, because it frees the frame that holds this promise.
    self.destroy();
}

} // namespace detail

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

bool CancelToken::cancelled() const
{
    return state_->cancelled;
}

void CancelToken::cancel()
{
    if (state_->cancelled)
        return;
    state_->cancelled = true;
    // Moved out before the calls, so a handler may call remove() without disturbing the loop. The
    // flag is already set, so onCancel() from a handler runs its function at once.
    auto handlers = std::move(state_->handlers);
    state_->handlers.clear();
    for (auto& [id, fn] : handlers)
        fn();
}

std::int64_t CancelToken::onCancel(std::function<void()> fn)
{
    if (state_->cancelled) {
        fn();
        return 0;
    }
    // Ids start at 1; UiSleep relies on 0 meaning that no handler is stored.
    const auto id = ++state_->next;
    state_->handlers.emplace(id, std::move(fn));
    return id;
}

void CancelToken::remove(std::int64_t id)
{
    state_->handlers.erase(id);
}

UiSleep::UiSleep(std::int64_t ms, std::optional<CancelToken> token)
    : ms_(ms), token_(std::move(token)), shared_(std::make_shared<Shared>())
{
}

UiSleep::~UiSleep()
{
    shared_->dead = true;
    if (token_ && hook_)
        token_->remove(hook_);
}

bool UiSleep::await_ready() const
{
    if (token_ && token_->cancelled()) {
        const_cast<UiSleep*>(this)->early_ = true;
        return true;
    }
    return false;
}

void UiSleep::await_suspend(std::coroutine_handle<> h)
{
    shared_->handle = h;
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    // The resumption is posted: the timer may be deleted by the resumed code, never inside its own signal.
    QObject::connect(timer_.get(), &QTimer::timeout, [sh = shared_] {
        // A cancel between the timeout and the posted resumption starts the timer again; this
        // check keeps a second resumption from being posted.
        if (sh->fired)
            return;
        sh->fired = true;
        postToMain([sh] {
            if (!sh->dead)
                sh->handle.resume();
        });
    });
    if (token_)
        hook_ = token_->onCancel([this] {
            early_ = true;
            hook_ = 0;
            timer_->start(0);
        });
    // QTimer takes an int, so at most 2,147,483,647 ms, about 24.8 days, reach it.
    const auto ms = std::min<std::int64_t>(WaitTime::clampMs(ms_).count(), INT_MAX);
    if (!early_)
        timer_->start(static_cast<int>(ms));
}

} // namespace velmora
