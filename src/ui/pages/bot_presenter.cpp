/*
 * Holds what the user types and confirms on the bot page and starts the matching model calls. The
 * three ways of adding share run(), which moves a phase from busy to failed, or to done and back
 * to idle, and an Adding tells it which phase, form and signal to use. Removal, creation and
 * switching strict echo off take two steps: the first call records what is pending, the second
 * carries it out or cancels it. Setters signal only real changes.
 */
#include "ui/pages/bot_presenter.hpp"

#include <QTimer>

#include "ui/kit/kit_enums.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"
#include "ui/pages/page_text.hpp"

namespace velmora {

const BotPresenter::Adding BotPresenter::byName{&BotPresenter::phase_, &BotPresenter::clearForm,
                                                &BotPresenter::formChanged};
const BotPresenter::Adding BotPresenter::bySession{&BotPresenter::sessionPhase_, &BotPresenter::clearSession,
                                                   &BotPresenter::sessionChanged};
const BotPresenter::Adding BotPresenter::creating{&BotPresenter::createPhase_, &BotPresenter::clearCreate,
                                                  &BotPresenter::createChanged};

BotPresenter::BotPresenter(QObject* parent) : Presenter(parent) {}

bool BotPresenter::mismatch(const QString& name, const QString& again)
{
    // An empty confirmation is not yet a mismatch, but a blank one can be: "Bot" against a single
    // space differs after trimming, while "Bot " against "Bot" agrees.
    return !again.isEmpty() && PageText::trimSpacesTabs(again) != PageText::trimSpacesTabs(name);
}

bool BotPresenter::matched(const QString& name, const QString& again)
{
    // The blank check is needed because mismatch() is also false for an empty confirmation, which
    // must not count as a match.
    return !PageText::isBlank(again) && !mismatch(name, again);
}

bool BotPresenter::canAdd(const QString& name, const QString& again)
{
    return !PageText::isBlank(name) && matched(name, again);
}

bool BotPresenter::canAddSession(const QString& sessionId, const QString& spokenName)
{
    return PageText::isNumeric(sessionId) && !PageText::isBlank(spokenName);
}

bool BotPresenter::canCreate() const
{
    return !PageText::isBlank(newName_);
}

QString BotPresenter::createName() const
{
    return PageText::trimSpacesTabs(newName_);
}

bool BotPresenter::canRename() const
{
    return !PageText::isBlank(renameText_);
}

void BotPresenter::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    // Only an edit of the name clears a failure; the confirmation keeps it.
    if (phase_ == ButtonPhase::Failed)
        phase_ = ButtonPhase::Idle;
    emit formChanged();
}

void BotPresenter::setAgain(const QString& again)
{
    if (again == again_)
        return;
    again_ = again;
    emit formChanged();
}

void BotPresenter::setAddOpen(bool open)
{
    if (open == addOpen_)
        return;
    addOpen_ = open;
    emit formChanged();
}

void BotPresenter::setSessionId(const QString& id)
{
    if (id == sessionId_)
        return;
    sessionId_ = id;
    emit sessionChanged();
}

void BotPresenter::setSpokenName(const QString& name)
{
    if (name == spokenName_)
        return;
    spokenName_ = name;
    emit sessionChanged();
}

void BotPresenter::setAdvancedOpen(bool open)
{
    if (open == advancedOpen_)
        return;
    advancedOpen_ = open;
    emit sessionChanged();
}

void BotPresenter::setNewName(const QString& name)
{
    if (name == newName_)
        return;
    newName_ = name;
    emit createChanged();
}

void BotPresenter::setRenameText(const QString& text)
{
    if (text == renameText_)
        return;
    renameText_ = text;
    emit renameChanged();
}

void BotPresenter::flipStrict(const QString& which, bool on)
{
    // An unknown name leaves the pointer null and the call does nothing, so strictOffPending_ can
    // only ever hold one of these two names or be empty.
    bool* flag = which == QLatin1String("strict")          ? &strict_
                 : which == QLatin1String("sessionStrict") ? &sessionStrict_
                                                           : nullptr;
    if (!flag)
        return;
    if (on) {
        if (*flag)
            return;
        *flag = true;
        if (flag == &strict_)
            emit formChanged();
        else
            emit sessionChanged();
        return;
    }
    if (strictOffPending_ == which)
        return;
    // The flag itself stays on until confirmStrictOff(). There is one pending slot, so asking for
    // the other switch replaces the earlier request.
    strictOffPending_ = which;
    emit strictOffPendingChanged();
}

void BotPresenter::confirmStrictOff()
{
    // Emptied before anything is signalled, so a second confirmation finds nothing pending and
    // returns.
    const QString which = std::exchange(strictOffPending_, QString());
    if (which.isEmpty())
        return;
    emit strictOffPendingChanged();
    if (which == QLatin1String("strict")) {
        strict_ = false;
        emit formChanged();
    } else {
        sessionStrict_ = false;
        emit sessionChanged();
    }
}

void BotPresenter::cancelStrictOff()
{
    if (strictOffPending_.isEmpty())
        return;
    strictOffPending_.clear();
    emit strictOffPendingChanged();
}

void BotPresenter::setPhase(const Adding& adding, int phase)
{
    if (this->*adding.phase == phase)
        return;
    this->*adding.phase = phase;
    emit(this->*adding.changed)();
}

void BotPresenter::run(const Adding& adding, UiTask<bool> task)
{
    // Busy is set before the task is followed; the add methods refuse to start while they see it,
    // so each form has one add running at a time.
    setPhase(adding, ButtonPhase::Busy);
    follow(this, std::move(task), [this, adding](bool added) {
        if (!added) {
            // The form is not cleared here, so the typed texts remain for another try.
            setPhase(adding, ButtonPhase::Failed);
            return;
        }
        (this->*adding.clear)();
        // Set after the form is cleared, so by the time done is signalled the fields are already
        // empty.
        setPhase(adding, ButtonPhase::Done);
        // A new add begun meanwhile has moved the phase on: it is left alone.
        QTimer::singleShot(doneMs, this, [this, adding] {
            if (this->*adding.phase == ButtonPhase::Done)
                setPhase(adding, ButtonPhase::Idle);
        });
    });
}

void BotPresenter::clearForm()
{
    name_.clear();
    again_.clear();
    // Back to the default, so switching strict echo off for one bot does not carry over to the
    // next.
    strict_ = true;
    addOpen_ = false;
    emit formChanged();
}

void BotPresenter::clearSession()
{
    sessionId_.clear();
    spokenName_.clear();
    sessionStrict_ = true;
    emit sessionChanged();
}

void BotPresenter::clearCreate()
{
    newName_.clear();
    emit createChanged();
}

void BotPresenter::addByName()
{
    AppModel* m = model();
    if (!m || !canAdd() || phase_ == ButtonPhase::Busy)
        return;
    run(byName, m->addByName(name_.toStdString(), again_.toStdString(), strict_));
}

void BotPresenter::addBySession()
{
    AppModel* m = model();
    if (!m || !canAddSession() || sessionPhase_ == ButtonPhase::Busy)
        return;
    run(bySession, m->addBySession(sessionId_.toStdString(), spokenName_.toStdString(), sessionStrict_));
}

void BotPresenter::askCreate()
{
    if (!canCreate() || createPhase_ == ButtonPhase::Busy || confirmingCreate_)
        return;
    confirmingCreate_ = true;
    emit createChanged();
}

void BotPresenter::cancelCreate()
{
    if (!confirmingCreate_)
        return;
    confirmingCreate_ = false;
    emit createChanged();
}

void BotPresenter::create()
{
    // Closes the confirmation first, so it goes away even when the creation cannot start.
    cancelCreate();
    AppModel* m = model();
    if (!m || createPhase_ == ButtonPhase::Busy)
        return;
    run(creating, m->createBot(newName_.toStdString()));
}

void BotPresenter::turnOnStrict(const QString& key)
{
    // Needs no confirmation, unlike switching off, and moves none of the phases.
    if (AppModel* m = model())
        spawn(m->setStrict(key.toStdString(), true));
}

void BotPresenter::startRename(const QString& key, const QString& currentName)
{
    // The sheet opens with the current name in it. Both fields are set before the one signal that
    // covers them.
    renameText_ = currentName;
    renaming_ = key;
    emit renameChanged();
}

void BotPresenter::cancelRename()
{
    if (renaming_.isEmpty())
        return;
    renaming_.clear();
    emit renameChanged();
}

void BotPresenter::rename()
{
    if (renaming_.isEmpty() || !canRename())
        return;
    // The key is taken out before the sheet closes, since closing empties renaming_. The text
    // stays in renameText_ and is read below.
    const QString key = std::exchange(renaming_, QString());
    emit renameChanged();
    // The sheet is closed before the model answers; the model tells of the outcome.
    if (AppModel* m = model())
        spawn(m->renameBot(key.toStdString(), renameText_.toStdString()));
}

void BotPresenter::askRemoval(const QString& key, const QString& botName)
{
    removing_ = key;
    removingName_ = botName;
    emit removeChanged();
}

void BotPresenter::cancelRemoval()
{
    if (removing_.isEmpty())
        return;
    removing_.clear();
    removingName_.clear();
    emit removeChanged();
}

void BotPresenter::remove()
{
    // Copied first because cancelRemoval() clears it. With no removal pending the key is empty and
    // the model is not called.
    const QString key = removing_;
    cancelRemoval();
    if (AppModel* m = model(); m && !key.isEmpty())
        spawn(m->removeBot(key.toStdString()));
}

} // namespace velmora
