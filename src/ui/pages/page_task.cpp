#include "ui/pages/page_task.hpp"

#include <QTimer>

#include "ui/model/app_model.hpp"

namespace velmora {

void onModelLater(AppModel& model, int ms, std::function<void(AppModel&)> fn)
{
    // The model is the timer's context: the call is dropped with the model, never made on a dead one.
    QTimer::singleShot(ms, &model, [&model, fn = std::move(fn)] { fn(model); });
}

} // namespace velmora
