/*
 * Turns the model's login item state and last login item error into a note key and an approval
 * flag, announced together and only when one of them differs.
 */
#include "ui/pages/login_item_notes_presenter.hpp"

#include "ui/model/app_model.hpp"

namespace velmora {

LoginItemNotesPresenter::LoginItemNotesPresenter(QObject* parent) : Presenter(parent)
{
    watch({&AppModel::loginItemChanged, &AppModel::loginItemErrorChanged});
    modelChanged();
}

QString LoginItemNotesPresenter::errorKey(std::optional<LoginItemError::Kind> error)
{
    if (!error)
        return {};
    // Kinds other than translocated share the general failure note.
    return *error == LoginItemError::Kind::translocated ? QStringLiteral("loginTranslocated")
                                                         : QStringLiteral("loginFailed");
}

void LoginItemNotesPresenter::modelChanged()
{
    const AppModel* m = model();
    // Without a model both notes are off.
    const QString key = m ? errorKey(m->loginItemError()) : QString();
    const bool approval = m && asksApproval(m->loginItem());
    if (key == errorKey_ && approval == asksApproval_)
        return;
    errorKey_ = key;
    asksApproval_ = approval;
    emit changed();
}

} // namespace velmora
