/*
 * Builds the checklist for the model's current build and runs the actions its steps name. update()
 * passes the build, snapshot, preferences and library through the InstallStep rules and keeps the
 * result as maps for QML, while act() starts the matching model task. The copying flag belongs to
 * act() alone, which announces it itself.
 */
#include "ui/pages/mac_install_presenter.hpp"

#include <QVariantMap>

#include "ui/model/app_model.hpp"
#include "ui/pages/install_step_rules.hpp"
#include "ui/pages/page_task.hpp"

namespace velmora {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

MacInstallPresenter::MacInstallPresenter(QObject* parent) : Presenter(parent)
{
    // trChanged is watched because macSteps() is handed the texts, so a language switch has to
    // rebuild the steps.
    watch({&AppModel::snapshotChanged, &AppModel::buildChanged, &AppModel::prefsChanged, &AppModel::libraryChanged,
           &AppModel::trChanged});
    update();
}

void MacInstallPresenter::modelChanged()
{
    update();
}

void MacInstallPresenter::update()
{
    QVariantList steps;
    QString marks;
    QString titleKey;
    std::string copyName;
    // Without a model or a build the locals stay empty, so the last build's steps are cleared.
    if (AppModel* m = model(); m && m->build()) {
        const ShortcutBuild& build = *m->build();
        const auto facts = InstallStep::macFacts(build, m->snapshot().tokens, m->prefs().addedOnMac);
        const auto state = InstallStep::macState(build, facts, m->library());
        copyName = state.copy;
        for (const InstallStep::MacStep& s : InstallStep::macSteps(build, state, facts, m->snapshot().appleSigning, m->canSign(), Presenter::tr())) {
            steps << QVariantMap{{"done", s.done},        {"current", s.current}, {"title", qs(s.title)},
                                 {"note", qs(s.note)},    {"warn", s.warn},       {"hint", qs(s.hint)},
                                 {"action", qs(s.action)}};
            marks += s.done ? u'y' : u'n';
        }
        // Without a signer the copy is made unsigned, and the button says only that it makes one.
        if (!m->canSign())
            titleKey = QStringLiteral("makeAgain");
        else
            titleKey = m->snapshot().appleSigning ? QStringLiteral("installMakeCopy") : QStringLiteral("signAndMake");
    }
    // Stored before the comparison: a new copy name may leave every property equal, and the early
    // return would then keep the old name for "showInShortcuts".
    copyName_ = std::move(copyName);
    if (steps == steps_ && marks == doneMarks_ && titleKey == copyTitleKey_)
        return;
    steps_ = std::move(steps);
    doneMarks_ = std::move(marks);
    copyTitleKey_ = std::move(titleKey);
    emit changed();
}

void MacInstallPresenter::act(const QString& action)
{
    AppModel* m = model();
    if (!m || !m->build())
        return;
    const ShortcutBuild& build = *m->build();
    if (action == QLatin1String("makeCopy")) {
        if (copying_)
            return;
        // Set before the task starts, so that even a task finishing at once ends with the flag
        // cleared.
        copying_ = true;
        emit changed();
        // The copy replaces the old Shortcut, for this account; the model shows it once made.
        const auto done = [this] {
            copying_ = false;
            emit changed();
        };
        // Success and failure both end in done, so a copy that fails does not leave copying_ set.
        follow(this, m->makeCopy(build.tokenId, true, true, false), [done](auto) { done(); },
               [done](std::exception_ptr) { done(); });
    } else if (action == QLatin1String("add")) {
        spawn(m->addOnMac(build.tokenId));
    } else if (action == QLatin1String("openShortcuts")) {
        spawn(m->openShortcuts());
    } else if (action == QLatin1String("showInShortcuts")) {
        // This is the name update() last read from the InstallStep state, not the build's own
        // name.
        spawn(m->showInShortcuts(copyName_));
    } else if (action == QLatin1String("try")) {
        spawn(m->tryOnMac(build.name));
    }
}

} // namespace velmora
