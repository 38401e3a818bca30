/*
 * Runs the page on which a Shortcut is put together, previewed and made. The setters and choose
 * functions change a copy of the choices and pass it to setChoices(), which leads to update().
 * That refreshes the list models and the Shown values from work(), then starts a new preview if
 * the key of the choices has changed. Preview answers come back later and count only if they still
 * belong to the latest request. make() takes the button through its phases, and a timer ends the
 * Done phase.
 */
#include "ui/pages/shortcut_step_presenter.hpp"

#include <algorithm>

#include <QVariantMap>

#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"

namespace velmora {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QVariantMap option(const QString& value, const QString& label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

QStringList qlist(const std::vector<std::string>& list)
{
    QStringList out;
    for (const auto& s : list)
        out << qs(s);
    return out;
}

} // namespace

ShortcutStepPresenter::ShortcutStepPresenter(QObject* parent)
    : Presenter(parent),
      entryBots_(new KeyedListModel({"key", "name", "ticked", "enabled", "number"}, this)),
      exchange_(new KeyedListModel({"user", "text", "first"}, this)),
      problems_(new KeyedListModel({"code", "text"}, this))
{
    // Each start() of the single-shot timer begins the wait again, so a run of quick edits asks
    // for one preview after the last of them.
    debounce_.setSingleShot(true);
    debounce_.setInterval(ShortcutStep::debounceMs);
    connect(&debounce_, &QTimer::timeout, this, &ShortcutStepPresenter::loadPreview);
    done_.setSingleShot(true);
    done_.setInterval(ShortcutStep::doneMs);
    connect(&done_, &QTimer::timeout, this, [this] {
        // The button goes back to Idle before built() is sent, so whoever handles the signal finds
        // the phase already reset.
        setPhase(ButtonPhase::Idle);
        emit built();
    });

    watch({&AppModel::snapshotChanged, &AppModel::trChanged});
    // The page takes over what another page left for it, once, as it comes.
    if (AppModel* m = model()) {
        bots_ = m->snapshot().bots;
        // sync() has to read the draft before it is cleared below. The bots are remembered first,
        // so that modelChanged() can tell later whether they changed.
        choices_ = ShortcutStep::sync(choices_, m->draft(), m->snapshot());
        if (m->draft())
            m->setDraft(std::nullopt);
    }
    update();
}

void ShortcutStepPresenter::modelChanged()
{
    AppModel* m = model();
    // The choices are matched with the snapshot again only when the bots differ. Other changes
    // still reach update() below, since texts, language and signing can alter what is shown.
    if (m && m->snapshot().bots != bots_) {
        bots_ = m->snapshot().bots;
        ShortcutChoices next = ShortcutStep::sync(choices_, m->draft(), m->snapshot());
        if (m->draft())
            m->setDraft(std::nullopt);
        // The new choices are stored after the draft is cleared, and bots_ is already up to date
        // by then, so a nested call caused by the clearing would not enter this block again.
        choices_ = std::move(next);
    }
    update();
}

// The common way in for the user's edits. Equal choices stop here, so a QML field that writes back
// the value it was just given causes no further update.
void ShortcutStepPresenter::setChoices(ShortcutChoices next)
{
    if (next == choices_)
        return;
    choices_ = std::move(next);
    update();
}

void ShortcutStepPresenter::setName(const QString& name)
{
    auto next = choices_;
    next.name = name.toStdString();
    setChoices(std::move(next));
}

void ShortcutStepPresenter::setUrl(const QString& url)
{
    auto next = choices_;
    next.url = url.toStdString();
    setChoices(std::move(next));
}

void ShortcutStepPresenter::setConversation(bool on)
{
    auto next = choices_;
    next.conversation = on;
    setChoices(std::move(next));
}

void ShortcutStepPresenter::setOptionsOpen(bool open)
{
    if (open == optionsOpen_)
        return;
    optionsOpen_ = open;
    // Whether the options are open affects neither the preview nor the other shown values, so the
    // signal alone is enough and update() is not needed.
    emit changed();
}

void ShortcutStepPresenter::chooseKind(bool entry)
{
    if (entry == choices_.entry)
        return;
    auto next = choices_;
    next.entry = entry;
    // The name and the Shortcut to replace were chosen for the other kind, so both are dropped. An
    // unset replaces differs from the user's explicit "none" in chooseReplaces(), which is stored
    // as a value.
    next.name.clear();
    next.replaces.reset();
    setChoices(std::move(next));
}

void ShortcutStepPresenter::chooseBot(const QString& key)
{
    if (key.toStdString() == choices_.bot)
        return;
    auto next = choices_;
    next.bot = key.toStdString();
    // As with a change of kind, the name and the replacement belonged to the bot chosen before.
    next.name.clear();
    next.replaces.reset();
    setChoices(std::move(next));
}

void ShortcutStepPresenter::chooseLang(const QString& siriLang)
{
    AppModel* m = model();
    if (!m)
        return;
    auto next = choices_;
    const std::string lang = siriLang.toStdString();
    // The gateway's own language is no choice: the page then follows the gateway's setting.
    next.lang = lang == m->snapshot().siriLang ? std::nullopt : std::optional<std::string>(lang);
    // The name goes with the language, but replaces is kept, unlike in chooseKind() and
    // chooseBot(), so a remake in another language still replaces the same Shortcut.
    next.name.clear();
    setChoices(std::move(next));
}

void ShortcutStepPresenter::chooseReplaces(const QString& value)
{
    auto next = choices_;
    // "none" asks for an id no Shortcut has, so nothing is replaced.
    next.replaces = value == QLatin1String("none") ? std::string() : value.toStdString();
    setChoices(std::move(next));
}

void ShortcutStepPresenter::tick(const QString& key, bool on)
{
    if (AppModel* m = model())
        setChoices(ShortcutStep::tick(choices_, m->snapshot(), key.toStdString(), on));
}

// Identifies what a preview would be made for. The interface language is part of it, so switching
// that language asks for a new preview even when the choices stay the same.
std::string ShortcutStepPresenter::currentKey() const
{
    const AppModel* m = model();
    return m ? ShortcutStep::key(choices_, m->snapshot(), m->tr().lang) : std::string();
}

// Works out everything shown from the present state without changing it, which lets update()
// compare the result with the last one. It returns early without a model or a preview, and the
// fields not yet reached keep their defaults.
ShortcutStepPresenter::Shown ShortcutStepPresenter::work() const
{
    Shown out;
    out.choices = choices_;
    const AppModel* m = model();
    const bool asks = m && ShortcutStep::asksConsent(m->snapshot().appleSigning, m->canSign());
    // The titles are set before the check for a model, so the page has its headings even without
    // one.
    const auto titles = ShortcutStep::titles(asks);
    out.titleKey = qs(std::string(titles.title));
    out.failedKey = qs(std::string(titles.failed));
    if (!m)
        return out;
    const Snapshot& s = m->snapshot();
    const Tr& t = m->tr();
    const bool target = ShortcutStep::hasTarget(choices_, s);

    out.langValue = qs(choices_.lang.value_or(s.siriLang));
    out.replacesValue = qs(ShortcutStep::input(choices_, s).replaces.value_or("none"));
    // With a single bot there is nothing to pick, and an entry Shortcut takes its bots from the
    // ticked rows instead.
    out.showsBotPicker = !choices_.entry && s.bots.size() >= 2;
    for (const auto& b : s.bots)
        out.botOptions << option(qs(b.key), qs(b.name));
    const auto replaceable = ShortcutStep::replaceable(choices_, s);
    // "none" is offered only next to a real candidate; with nothing to replace, the list stays
    // empty.
    if (!replaceable.empty()) {
        out.replaceOptions << option(QStringLiteral("none"), qs(t["replacesNone"]));
        for (const auto& token : replaceable)
            out.replaceOptions << option(qs(token.id), qs(token.label + " · " +
                                                          t[std::string(ShortcutStep::stateLabelKey(token))]));
    }
    out.noEntryBots = choices_.entry && !target;
    out.asksConsent = asks;
    out.previewError = qs(previewError_.value_or(""));

    // An older preview stays visible while the next one loads. Comparing its key with the present
    // one lets canMake() tell that it no longer matches the choices.
    const bool current = preview_ && preview_->key == currentKey();
    out.canMake = ShortcutStep::canMake(target, current, preview_ ? std::optional(preview_->value) : std::nullopt,
                                        previewError_.has_value(), phase_);
    if (!preview_)
        return out;
    const ShortcutPreview& p = preview_->value;
    QStringList words;
    for (const auto& line : p.exchange)
        words << qs(line.text);
    out.exchangeText = words.join(u'\n');
    out.numberOnly = qlist(p.numberOnly);
    out.placeholder = qs(p.name);
    out.phraseError = p.blocking();
    // Looks for the first problem that does not block. If there is one, its hint is shown with at
    // most one alternative; otherwise the whole list of alternatives is given. Blocking problems
    // go to the problems_ model in update().
    const auto advice = std::find_if(p.problems.begin(), p.problems.end(), [](const auto& x) { return !x.blocking; });
    if (advice != p.problems.end()) {
        out.hintKey = qs(std::string(ShortcutStep::hintKey(advice->code)));
        out.hintAlternative = p.alternatives.empty() ? QString() : qs(p.alternatives.front());
    } else {
        out.alternatives = qlist(p.alternatives);
    }
    return out;
}

// Brings the page in line with the present state and may be called at any time. The list models
// are filled first, so they are current when changed() makes QML read the other values.
void ShortcutStepPresenter::update()
{
    const AppModel* m = model();
    QList<KeyedListModel::Row> rows;
    if (m) {
        for (const auto& r : ShortcutStep::entryRows(choices_, m->snapshot()))
            rows.push_back({qs(r.key), {qs(r.key), qs(r.name), r.ticked, r.enabled, r.number}});
    }
    entryBots_->show(std::move(rows));

    QList<KeyedListModel::Row> lines;
    QList<KeyedListModel::Row> problems;
    if (preview_) {
        const auto& exchange = preview_->value.exchange;
        for (std::size_t i = 0; i < exchange.size(); ++i) {
            const auto& line = exchange[i];
            // A line is its place and its words: new words make a new bubble.
            const QString key = QString::number(i) + (line.user ? u'u' : u's') + qs(line.text);
            lines.push_back({key, {line.user, qs(line.text), i == 0 && line.user}});
        }
        for (const auto& problem : preview_->value.problems) {
            if (problem.blocking)
                problems.push_back({qs(problem.code), {qs(problem.code), qs(problem.text)}});
        }
    }
    exchange_->show(std::move(lines));
    problems_->show(std::move(problems));

    Shown next = work();
    const bool differs = !(next == shown_);
    // The new values are stored before the signal, because the readers it wakes fetch them from
    // shown_.
    shown_ = std::move(next);
    if (differs)
        emit changed();

    // taskKey_ is unset at first, which differs from any key, so the first update with a model
    // starts the first preview.
    if (currentKey() != taskKey_)
        restartPreview();
}

void ShortcutStepPresenter::restartPreview()
{
    // The new number makes answers to earlier requests stale: the callbacks in loadPreview()
    // compare it with the one they captured.
    ++generation_;
    debounce_.stop();
    AppModel* m = model();
    if (!m) {
        taskKey_.reset();
        return;
    }
    // The key must be stored before the update() below, which would otherwise find it changed and
    // come back here without end.
    taskKey_ = currentKey();
    if (!ShortcutStep::hasTarget(choices_, m->snapshot())) {
        // Nothing to preview; an error already shown stays until a preview succeeds.
        if (preview_) {
            preview_.reset();
            update();
        }
        return;
    }
    // With a preview on show the next one can wait for a pause in typing; with none there is
    // nothing to look at, so it is loaded at once.
    if (preview_)
        debounce_.start();
    else
        loadPreview();
}

void ShortcutStepPresenter::loadPreview()
{
    AppModel* m = model();
    if (!m)
        return;
    // The number and the key are captured now, since the choices may be different by the time the
    // answer arrives.
    const std::uint64_t generation = generation_;
    std::string key = currentKey();
    ++previewsAsked_;
    follow(
        this, m->preview(ShortcutStep::input(choices_, m->snapshot())),
        [this, generation, key](ShortcutPreview value) {
            // The number rules out answers from before a restart, and the key rules out a change
            // that update() has not yet seen.
            if (generation != generation_ || key != currentKey())
                return;
            // The key is stored with the value so that work() can tell later whether the preview
            // still fits the choices.
            preview_ = Stored{key, std::move(value)};
            previewError_.reset();
            update();
        },
        [this, generation](std::exception_ptr error) {
            // The model is fetched again because it may be gone when the error arrives, and it is
            // needed to word the message.
            AppModel* m = model();
            if (generation != generation_ || !m)
                return;
            preview_.reset();
            previewError_ = m->message(error);
            update();
        });
}

void ShortcutStepPresenter::setPhase(ButtonPhase::Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    emit changed();
    // canMake depends on the phase, so the shown values have to be worked out again after each
    // change of it.
    update();
}

void ShortcutStepPresenter::make()
{
    AppModel* m = model();
    if (!m || !shown_.canMake)
        return;
    setPhase(ButtonPhase::Busy);
    // A timer still running from an earlier success would otherwise set the button to Idle in the
    // middle of this build and send built() too soon.
    done_.stop();
    ShortcutInput input = ShortcutStep::input(choices_, m->snapshot());
    // Without a way to sign there is nothing to consent to: the model makes the Shortcut unsigned.
    auto making = m->canSign() ? m->signAndMake(std::move(input)) : m->makeShortcut(std::move(input), true);
    follow(this, std::move(making),
           [this](AppModel::OptionalBuild build) {
               // An empty result means that nothing was made. The choices are left as they are, so
               // the user can try again with the same ones.
               if (!build) {
                   setPhase(ButtonPhase::Failed);
                   return;
               }
               // Set directly rather than through setChoices(), as the change of phase on the next
               // line runs update() anyway.
               choices_ = ShortcutStep::afterMaking(choices_);
               setPhase(ButtonPhase::Done);
               done_.start();
           });
}

// Makes the Shortcut only when no consent is asked for; when it is, submitting does nothing and
// the making has to be started through make().
void ShortcutStepPresenter::submit()
{
    if (model() && !shown_.asksConsent && shown_.canMake)
        make();
}

QVariantList ShortcutStepPresenter::langOptions()
{
    QVariantList out;
    // The options keep the order of Langs::siriOptions(), and each value is the code that
    // chooseLang() takes back.
    for (const auto& [code, label] : Langs::siriOptions())
        out << option(qs(code), qs(label));
    return out;
}

} // namespace velmora
