#include "ui/pages/model_view.hpp"

#include <utility>

#include "ui/kit/shared_instance.hpp"
#include "ui/kit/theme.hpp"
#include "ui/model/app_model.hpp"

namespace velmora {

ModelView::ModelView(QObject* parent) : QObject(parent) {}

ModelView::~ModelView() = default;

ModelView* ModelView::instance()
{
    return sharedInstance<ModelView>();
}

ModelView* ModelView::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<ModelView>();
}

void ModelView::attach(AppModel& model)
{
    detach();
    model_ = &model;
    attached_ = true;
    links_ << connect(&model, &QObject::destroyed, this, &ModelView::detach);
    links_ << connect(&model, &AppModel::darkAppearanceChanged, this, &ModelView::followAppearance);
    followAppearance();
    emit attachedChanged();
}

void ModelView::detach()
{
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    model_ = nullptr;
    if (std::exchange(attached_, false))
        emit attachedChanged();
}

void ModelView::followAppearance()
{
    if (model_)
        Theme::instance()->setDark(model_->darkAppearance());
}

} // namespace velmora
