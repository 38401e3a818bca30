#include "ui/pages/reset_presenter.hpp"

#include "ui/model/app_model.hpp"

namespace velmora {

ResetPresenter::ResetPresenter(QObject* parent) : Presenter(parent)
{
    watch({&AppModel::resettingChanged, &AppModel::importingChanged});
    modelChanged();
}

void ResetPresenter::modelChanged()
{
    const AppModel* m = model();
    const bool can = m && canReset(m->resetting(), m->importing());
    if (can == canReset_)
        return;
    canReset_ = can;
    emit canResetChanged();
}

void ResetPresenter::setRemoveKey(bool on)
{
    if (on == removeKey_)
        return;
    removeKey_ = on;
    emit removeKeyChanged();
}

void ResetPresenter::setConfirming(bool on)
{
    if (on == confirming_)
        return;
    confirming_ = on;
    emit confirmingChanged();
}

void ResetPresenter::confirm()
{
    if (!canReset_)
        return;
    // A box ticked at an earlier showing must not carry over.
    setRemoveKey(false);
    setConfirming(true);
}

void ResetPresenter::cancel()
{
    setConfirming(false);
    setRemoveKey(false);
}

void ResetPresenter::reset()
{
    if (!confirming_)
        return;
    const bool removeKey = removeKey_;
    cancel();
    // The model refuses by itself while another reset or an import runs, and reports failures.
    if (AppModel* m = model())
        spawn(m->resetEverything(removeKey));
}

} // namespace velmora
