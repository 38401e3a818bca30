#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QPointer>

#include "ui/model/ui_task.hpp"

class QObject;
class QTimer;

// The bridge between the Qt main thread and the threads that do the work: the core loop (see
// on_core.hpp) and a pool for blocking calls. Every resumption happens on the main thread.
namespace velmora {

// Runs `fn` on the main thread's event loop, later; callable from any thread. `fn` is destroyed
// on the main thread once it has run.
void postToMain(std::function<void()> fn);

// Runs a blocking call on the worker pool.
void postToWorker(std::function<void()> fn);

// A main-thread "stop" fact shared by a task and whoever may stop it; fires at most once.
class CancelToken {
public:
    CancelToken();
    bool cancelled() const;
    void cancel();
    // Runs `fn` on cancel (at once when already cancelled: then nothing is stored and 0 is returned).
    std::int64_t onCancel(std::function<void()> fn);
    void remove(std::int64_t id);
    bool operator==(const CancelToken& other) const { return state_ == other.state_; }

private:
    struct State {
        bool cancelled = false;
        std::int64_t next = 0;
        std::map<std::int64_t, std::function<void()>> handlers;
    };
    std::shared_ptr<State> state_;
};

// A long-lived main-thread task and the token that stops it (the model's refresh loop, usage
// ticker and key check). Compared by identity.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(UiTask<void> task, CancelToken token)
        : state_(std::make_shared<State>(State{std::move(task), std::move(token)}))
    {
    }
    void cancel() const
    {
        if (state_)
            state_->token.cancel();
    }
    bool done() const { return !state_ || state_->task.done(); }
    const CancelToken* token() const { return state_ ? &state_->token : nullptr; }
    bool operator==(const TaskHandle& other) const { return state_ == other.state_; }
    explicit operator bool() const { return bool(state_); }

private:
    struct State {
        UiTask<void> task;
        CancelToken token;
    };
    std::shared_ptr<State> state_;
};

namespace detail {

// The shared part of a call that runs elsewhere and resumes its awaiting task on the main thread.
// `dead` is set when the awaiting frame is destroyed first; `guard` is the object the task works
// for: when it is gone by the time the result arrives, the task is not resumed (its code would
// touch a dead object) and its chain is abandoned. The thread that did the work hands its
// reference on with the result, so the state (its QPointer, an unused value) dies on the main thread.
template <class T>
struct CrossState {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    std::coroutine_handle<> handle;
    UiPromiseBase* promise = nullptr;
    QPointer<QObject> guard;
    bool guarded = false;
    bool dead = false;

    // Any thread: runs a plain call, keeps its value or error and completes.
    template <class F>
    static void run(std::shared_ptr<CrossState> st, F& fn)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                fn();
                st->value.emplace(true);
            } else {
                st->value.emplace(fn());
            }
        } catch (...) {
            st->error = std::current_exception();
        }
        complete(std::move(st));
    }

    // Any thread: the result is in; resume the task on the main thread. Takes the caller's reference.
    static void complete(std::shared_ptr<CrossState> st)
    {
        postToMain([st = std::move(st)] {
            if (st->dead)
                return;
            if (st->guarded && !st->guard) {
                st->promise->abandon();
                return;
            }
            st->handle.resume();
        });
    }
};

// Awaits a piece of work that `launch` starts elsewhere and that ends with CrossState::complete.
template <class T>
class CrossCall {
public:
    using State = CrossState<T>;
    using Launch = std::function<void(std::shared_ptr<State>)>;

    CrossCall(QObject* guard, Launch launch) : st_(std::make_shared<State>()), launch_(std::move(launch))
    {
        st_->guard = guard;
        st_->guarded = guard != nullptr;
    }
    CrossCall(CrossCall&& other) noexcept = default;
    CrossCall(const CrossCall&) = delete;
    CrossCall& operator=(const CrossCall&) = delete;
    CrossCall& operator=(CrossCall&&) = delete;
    ~CrossCall()
    {
        if (st_)
            st_->dead = true;
    }

    bool await_ready() const noexcept { return false; }
    template <UiPromiseType P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        st_->handle = h;
        st_->promise = &h.promise();
        // The work holds its own copy of what it needs; the waiting frame keeps none, so it never
        // holds the last share of a core object (let go here, perhaps after the core loop ended).
        const auto launch = std::move(launch_);
        launch_ = nullptr;
        launch(st_);
    }
    T await_resume()
    {
        if (st_->error)
            std::rethrow_exception(st_->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*st_->value);
    }

private:
    std::shared_ptr<State> st_;
    Launch launch_;
};

} // namespace detail

// Runs a blocking call on the worker pool and resumes the awaiting main-thread task with its
// result or its error. `guard` (may be null) is the object the awaiting task works for.
template <class F, class T = std::invoke_result_t<F>>
detail::CrossCall<T> onWorker(QObject* guard, F fn)
{
    return detail::CrossCall<T>(guard, [fn = std::move(fn)](std::shared_ptr<detail::CrossState<T>> st) mutable {
        postToWorker([fn = std::move(fn), st = std::move(st)]() mutable { detail::CrossState<T>::run(std::move(st), fn); });
    });
}

// Waits `ms` milliseconds on the main thread (a QTimer); a cancel of `token` ends the wait early,
// without error. Gives true when the whole time passed uncancelled.
class UiSleep {
public:
    UiSleep(std::int64_t ms, std::optional<CancelToken> token);
    UiSleep(const UiSleep&) = delete;
    UiSleep& operator=(const UiSleep&) = delete;
    ~UiSleep();

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> h);
    bool await_resume() const { return !early_; }

private:
    struct Shared {
        std::coroutine_handle<> handle;
        bool fired = false;
        bool dead = false;
    };
    std::int64_t ms_;
    std::optional<CancelToken> token_;
    std::int64_t hook_ = 0;
    std::unique_ptr<QTimer> timer_;
    std::shared_ptr<Shared> shared_;
    bool early_ = false;
};

inline UiSleep uiSleep(std::int64_t ms, std::optional<CancelToken> token = std::nullopt)
{
    return UiSleep(ms, std::move(token));
}

} // namespace velmora
