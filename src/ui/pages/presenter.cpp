#include "ui/pages/presenter.hpp"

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

} // namespace velmora
