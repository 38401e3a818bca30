#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

#include "ui/model/ui_task.hpp"

// How a page follows the model's work: the work runs to its end whatever becomes of the page;
// what the page does with the outcome runs only while the page is there.
namespace velmora {

class AppModel;

namespace detail {

template <class T, class Then, class Failed>
UiTask<void> followTask(UiTask<T> task, QPointer<QObject> receiver, Then then, Failed failed)
{
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (receiver)
                then();
        } else {
            T value = co_await std::move(task);
            if (receiver)
                then(std::move(value));
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (receiver)
        failed(error);
}

} // namespace detail

// Lets `task` (started already) run to its end and then calls `then` with its value, unless
// `receiver` is gone by then. `failed` gets the error of a task that throws, on the same terms;
// without one, the error is dropped (the model's actions report their own).
template <class T, class Then, class Failed>
void follow(QObject* receiver, UiTask<T> task, Then then, Failed failed)
{
    spawn(detail::followTask(std::move(task), QPointer<QObject>(receiver), std::move(then), std::move(failed)));
}

template <class T, class Then>
void follow(QObject* receiver, UiTask<T> task, Then then)
{
    follow(receiver, std::move(task), std::move(then), [](std::exception_ptr) {});
}

// Runs `fn` with the model `ms` milliseconds from now, whether or not the page that asked is still
// there; never once the model is gone. For a page's follow-up that must outlive it.
void onModelLater(AppModel& model, int ms, std::function<void(AppModel&)> fn);

} // namespace velmora
