/*
 * Turns the model's credential and login state into what the key page shows, and runs its save,
 * edit and removal actions. shown() rebuilds the whole view state from the model and editing_;
 * update() stores it and signals only when it differs. A save takes the phase from Idle through
 * Busy to Failed or Done, and Done is held for a moment before finished() is emitted.
 */
#include "ui/pages/account_presenter.hpp"

#include <QTimer>

#include "ui/kit/kit_enums.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/page_task.hpp"
#include "ui/pages/page_text.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

// A detected login gets one fixed note and cannot be removed here. For a saved key the notes add
// up in order: rejected, with a usable login beside it, gives keyRejectedNote and then
// keyOverLogin.
AccountStatus::Shown AccountStatus::of(const CredentialView& credential, LoginStatus login)
{
    Shown shown;
    // Stays empty while unchecked, so that "not known yet" is not shown as a refusal.
    if (credential.access != AcceptedState::unchecked)
        shown.accepted = credential.access == AcceptedState::ok;
    if (credential.source == CredentialSource::bdkLogin) {
        shown.symbol = "person.crop.circle.badge.checkmark";
        shown.titleKey = "keyDetected";
        shown.notes = {"keyDetectedNote"};
        return shown;
    }
    shown.symbol = "key.fill";
    shown.titleKey = "keySaved";
    shown.removable = true;
    if (credential.access == AcceptedState::rejected)
        shown.notes.push_back("keyRejectedNote");
    if (login == LoginStatus::usable)
        shown.notes.push_back("keyOverLogin");
    return shown;
}

std::string AccountStatus::loginNote(LoginStatus login)
{
    switch (login) {
    case LoginStatus::usable:
        return "";
    case LoginStatus::otherBackend:
        return "loginOther";
    case LoginStatus::unreadable:
        return "loginUnreadable";
    case LoginStatus::none:
        break;
    }
    return "loginNone";
}

std::string AccountStatus::removalMessage(LoginStatus login)
{
    return login == LoginStatus::usable ? "removeKeyConfirmLogin" : "removeKeyConfirmBody";
}

AccountPresenter::AccountPresenter(QObject* parent) : Presenter(parent)
{
    // Filled before connecting, so the getters hold the current state from the start without a
    // signal.
    shown_ = shown();
    auto* view = ModelView::instance();
    connect(view, &ModelView::snapshotChanged, this, &AccountPresenter::update);
    connect(view, &ModelView::canUndoRemoveKeyChanged, this, &AccountPresenter::update);
    connect(view, &ModelView::attachedChanged, this, &AccountPresenter::update);
}

// Without a model the result is that of no key and no login: the form with the loginNone note and
// no undo. The status fields keep their defaults whenever there is no credential.
AccountPresenter::Shown AccountPresenter::shown() const
{
    using QmlValues::text;
    const AppModel* m = model();
    const auto credential = m ? m->snapshot().credential : std::nullopt;
    const LoginStatus login = m ? m->snapshot().login : LoginStatus::none;
    Shown out;
    out.showsForm = !credential || editing_;
    out.showsUndo = !credential && m && m->canUndoRemoveKey();
    out.keyInUse = credential.has_value();
    out.removalMessageKey = text(AccountStatus::removalMessage(login));
    if (!credential) {
        out.loginNoteKey = text(AccountStatus::loginNote(login));
        return out;
    }
    const auto status = AccountStatus::of(*credential, login);
    out.statusSymbol = text(status.symbol);
    out.statusTitleKey = text(status.titleKey);
    // The empty optional must be tested first, as it may not be dereferenced.
    out.accepted = !status.accepted ? Verdict::Unknown : *status.accepted ? Verdict::Yes : Verdict::No;
    out.removable = status.removable;
    for (const auto& key : status.notes)
        out.noteKeys << text(key);
    return out;
}

void AccountPresenter::update()
{
    Shown next = shown();
    if (next == shown_)
        return;
    shown_ = std::move(next);
    emit shownChanged();
}

bool AccountPresenter::canSave() const
{
    return !PageText::isBlank(key_);
}

void AccountPresenter::setKey(const QString& key)
{
    if (key == key_)
        return;
    key_ = key;
    emit keyChanged();
    // Typing after a failed save makes the button ready again; the Busy and Done phases are left
    // alone.
    if (phase_ == ButtonPhase::Failed)
        setPhase(ButtonPhase::Idle);
}

void AccountPresenter::setPhase(int phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    emit phaseChanged();
}

void AccountPresenter::setEditing(bool editing)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    emit editingChanged();
    // editing_ feeds showsForm, and no model signal tells of it, so the shown state is rebuilt
    // here.
    update();
}

void AccountPresenter::save()
{
    AppModel* m = model();
    if (!m || !canSave() || phase_ == ButtonPhase::Busy)
        return;
    // Set before the save starts, so a result that comes at once is not overwritten by Busy. It
    // also turns away a second save() while this one runs.
    setPhase(ButtonPhase::Busy);
    follow(this, m->saveKey(key_.toStdString()), [this](bool saved) {
        if (!saved) {
            setPhase(ButtonPhase::Failed);
            return;
        }
        // The typed key is dropped once saved, which also makes canSave() false. The phase is
        // still Busy here, so setKey() does not touch it.
        setKey({});
        setPhase(ButtonPhase::Done);
        // With this object as the timer's context, nothing runs if the page is destroyed during
        // the wait. Editing ends before finished() is emitted, so the host finds the page out of
        // its replacing state.
        QTimer::singleShot(doneMs, this, [this] {
            setEditing(false);
            setPhase(ButtonPhase::Idle);
            emit finished();
        });
    });
}

void AccountPresenter::edit()
{
    setEditing(true);
}

void AccountPresenter::cancelEdit()
{
    setEditing(false);
}

void AccountPresenter::askRemoval()
{
    if (confirmingRemoval_)
        return;
    confirmingRemoval_ = true;
    emit confirmingRemovalChanged();
}

void AccountPresenter::cancelRemoval()
{
    if (!confirmingRemoval_)
        return;
    confirmingRemoval_ = false;
    emit confirmingRemovalChanged();
}

void AccountPresenter::remove()
{
    // Closes the confirmation first, whether or not there is a model to remove the key from.
    cancelRemoval();
    if (AppModel* m = model())
        spawn(m->removeKey());
}

void AccountPresenter::undoRemoval()
{
    if (AppModel* m = model())
        spawn(m->undoRemoveKey());
}

} // namespace velmora
