/*
 * Offers to remake the Shortcuts that Flow::languageSuggestion() picks out and follows the button
 * through the run. The phase goes from Idle to Busy, then to Failed, or to Done and back to Idle
 * when the timer ends. The run itself belongs to the model, so the move to the install page does
 * not depend on this object; the text and count are recomputed whenever the model signals.
 */
#include "ui/pages/language_suggestion_presenter.hpp"

#include "ui/flow.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"

namespace velmora {

namespace {

// The run and what follows it on the model's side: the window moves to the install page once
// "made" has shown, whatever became of the page that started it.
UiTask<AppModel::BuildList> remake(AppModel& m, bool consent)
{
    AppModel::BuildList made = co_await m.makeReplacements(std::nullopt, consent);
    if (!made.empty())
        onModelLater(m, LanguageSuggestionPresenter::doneMs, [](AppModel& model) { model.go(Page::install); });
    co_return made;
}

std::string_view languageName(const std::optional<std::string>& siri)
{
    return info(Langs::langOfSiri(siri)).name;
}

} // namespace

LanguageSuggestionPresenter::LanguageSuggestionPresenter(QObject* parent) : Presenter(parent)
{
    done_.setSingleShot(true);
    done_.setInterval(doneMs);
    connect(&done_, &QTimer::timeout, this, [this] { setPhase(ButtonPhase::Idle); });
    watch({&AppModel::snapshotChanged, &AppModel::trChanged, &AppModel::replacingChanged});
    modelChanged();
}

// Three Shortcuts without consent give "makeReplacements" and "retry"; when consent is asked, both
// titles name the signing, whatever the count.
LanguageSuggestionPresenter::Titles LanguageSuggestionPresenter::titles(bool asksConsent, int count)
{
    if (asksConsent)
        return {"signAndMake", "signAndMake"};
    return {count == 1 ? "makeReplacement" : "makeReplacements", "retry"};
}

void LanguageSuggestionPresenter::modelChanged()
{
    Shown next;
    if (const AppModel* m = model()) {
        const Snapshot& s = m->snapshot();
        const auto offered = Flow::languageSuggestion(s);
        next.count = int(offered.size());
        if (!offered.empty()) {
            // Only the first offered Shortcut's language is named as the old one, even if several
            // are offered.
            next.text = QString::fromStdString(Tr::fmt(m->tr()["langSuggest"],
                                                       {{"lang", languageName(offered.front().siriLang)},
                                                        {"newLang", languageName(s.siriLang)}}));
        }
        // Without a way to sign there is nothing to consent to.
        next.asksConsent = m->canSign() && !s.appleSigning;
        next.replacing = m->replacing();
    }
    if (next == shown_)
        return;
    shown_ = std::move(next);
    emit changed();
}

void LanguageSuggestionPresenter::setPhase(ButtonPhase::Phase phase)
{
    if (phase == phase_)
        return;
    // The phase is not part of Shown, so it sends its own signal.
    phase_ = phase;
    emit changed();
}

void LanguageSuggestionPresenter::make()
{
    AppModel* m = model();
    if (!m || !canMake())
        return;
    setPhase(ButtonPhase::Busy);
    // Consent goes along wherever the model can sign: pressing the button is what gives it.
    follow(this, remake(*m, m->canSign()), [this](AppModel::BuildList made) {
        // An empty list means that nothing was made, so the timer is not started and Failed stays.
        if (made.empty()) {
            setPhase(ButtonPhase::Failed);
            return;
        }
        setPhase(ButtonPhase::Done);
        done_.start();
    });
}

void LanguageSuggestionPresenter::notNow()
{
    // Ignored during a run, so the suggestion is not dismissed while its replacements are being
    // made.
    if (AppModel* m = model(); m && phase_ != ButtonPhase::Busy)
        m->dismissLanguageSuggestion();
}

} // namespace velmora
