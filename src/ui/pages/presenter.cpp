/*
 * Keeps a presenter connected to whichever model is shown, so modelChanged() follows that model's
 * watched signals.
 */
#include "ui/pages/presenter.hpp"

#include "ui/model/app_model.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {

Presenter::Presenter(QObject* parent) : QObject(parent) {}

AppModel* Presenter::model()
{
    return ModelView::instance()->model();
}

const Tr& Presenter::tr()
{
    return ModelView::instance()->tr()->tr();
}

void Presenter::watch(std::initializer_list<ModelSignal> told)
{
    watched_ = told;
    connect(ModelView::instance(), &ModelView::shownModelChanged, this, [this] {
        // Relinking comes first, so modelChanged() runs with the new model's signals already
        // connected.
        relink();
        modelChanged();
    });
    relink();
}

void Presenter::relink()
{
    // Without this, relinking to the same model would double each call.
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    if (AppModel* m = model()) {
        for (ModelSignal signal : watched_)
            links_ << connect(m, signal, this, [this] { modelChanged(); });
    }
}

} // namespace velmora
