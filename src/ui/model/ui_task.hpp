#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

template <class T>
class UiTask;

namespace detail {

// What every main-thread task's promise shares: how it is linked to the task that awaits it, and
// whether anybody owns its frame.
struct UiPromiseBase {
    std::coroutine_handle<> self;
    std::coroutine_handle<> continuation;  // the awaiting task, resumed when this one ends
    UiPromiseBase* parent = nullptr;       // that task's promise
    bool finished = false;
    bool detached = false;                 // nobody owns the frame: it frees itself when it ends
    std::exception_ptr error;

    // A resumption of this chain will never come (the object it works for is gone): frees the
    // outermost task's frame, and with it every frame it awaits, when nobody owns it.
    void abandon();
    void unhandled_exception() noexcept { error = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept
        {
            UiPromiseBase& p = h.promise();
            p.finished = true;
            if (p.continuation)
                return p.continuation;
            if (p.detached)
                p.endDetached();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }

    // A detached task ended: reports an escaped error (a model task never lets one out) and frees the frame.
    void endDetached() noexcept;
};

template <class T>
struct UiPromise : UiPromiseBase {
    std::optional<T> value;
    UiTask<T> get_return_object();
    template <class U>
        requires std::convertible_to<U&&, T>
    void return_value(U&& v)
    {
        value.emplace(std::forward<U>(v));
    }
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct UiPromise<void> : UiPromiseBase {
    UiTask<void> get_return_object();
    void return_void() {}
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

template <class P>
concept UiPromiseType = std::derived_from<P, UiPromiseBase>;

} // namespace detail

// A coroutine of the Qt main thread: it starts at once, runs until its first suspension and is
// always resumed on the main thread, so model code between two awaits is never interleaved with
// other model code. Awaiting it gives its value or rethrows its error. The object owns the frame:
// destroying it destroys an unfinished task where it stands; spawn() lets a task run on alone.
template <class T>
class [[nodiscard]] UiTask {
public:
    using promise_type = detail::UiPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    UiTask() = default;
    explicit UiTask(Handle h) : h_(h) {}
    UiTask(UiTask&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    UiTask& operator=(UiTask&& other) noexcept
    {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    UiTask(const UiTask&) = delete;
    UiTask& operator=(const UiTask&) = delete;
    ~UiTask() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return h_ && h_.promise().finished; }
    // The value or the error of a finished task (once: the value is moved out).
    T result() { return h_.promise().take(); }

    // Lets the task run on without an owner; its frame is freed when it ends.
    void detach()
    {
        if (!h_)
            return;
        if (h_.promise().finished)
            h_.destroy();
        else
            h_.promise().detached = true;
        h_ = {};
    }

    class Awaiter {
    public:
        explicit Awaiter(Handle child) : child_(child) {}
        bool await_ready() const noexcept { return child_.promise().finished; }
        template <detail::UiPromiseType P>
        void await_suspend(std::coroutine_handle<P> parent) noexcept
        {
            child_.promise().continuation = parent;
            child_.promise().parent = &parent.promise();
        }
        T await_resume() { return child_.promise().take(); }

    private:
        Handle child_;
    };
    Awaiter operator co_await() && noexcept { return Awaiter(h_); }

private:
    void reset()
    {
        if (h_)
            h_.destroy();
        h_ = {};
    }
    Handle h_;
};

template <class T>
UiTask<T> detail::UiPromise<T>::get_return_object()
{
    auto h = std::coroutine_handle<UiPromise<T>>::from_promise(*this);
    self = h;
    return UiTask<T>(h);
}

inline UiTask<void> detail::UiPromise<void>::get_return_object()
{
    auto h = std::coroutine_handle<UiPromise<void>>::from_promise(*this);
    self = h;
    return UiTask<void>(h);
}

// Starts nothing new: lets a started task run to its end on its own (Swift's `Task { }`).
template <class T>
void spawn(UiTask<T> task)
{
    task.detach();
}

} // namespace velmora
