#include "ui/pages/model_view.hpp"

#include <utility>

#include "ui/kit/shared_instance.hpp"
#include "ui/kit/theme.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/tr_view.hpp"

namespace velmora {

ModelView::ModelView(QObject* parent) : QObject(parent), tr_(new TrView(Tr{}, this)) {}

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
    links_ << connect(&model, &AppModel::trChanged, this, &ModelView::followTr);
    followAppearance();
    followTr();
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

void ModelView::followTr()
{
    if (model_)
        showTr(model_->tr());
}

void ModelView::showTr(Tr tr)
{
    // The old object goes once the bindings that read it have moved to the new one.
    auto* before = std::exchange(tr_, new TrView(std::move(tr), this));
    emit trChanged();
    before->deleteLater();
}

void ModelView::followAppearance()
{
    if (model_)
        Theme::instance()->setDark(model_->darkAppearance());
}

} // namespace velmora
