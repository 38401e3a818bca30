/*
 * Composes the two longer help texts from the string table and keeps them as finished strings.
 * They are built once in the constructor and again whenever the table changes.
 */
#include "ui/pages/help_presenter.hpp"

#include <vector>

#include "ui/model/app_model.hpp"
#include "ui/pages/install_step_rules.hpp"

namespace velmora {

HelpPresenter::HelpPresenter(QObject* parent) : Presenter(parent)
{
    watch({&AppModel::trChanged});
    // Fills the texts at once, without waiting for a first signal from the model.
    modelChanged();
}

std::string HelpPresenter::installSteps(const Tr& tr)
{
    std::vector<std::string> steps;
    // The keys run from "help1" to "help5", so the count must match the keys in the table.
    for (int n = 1; n <= installStepCount; ++n)
        steps.push_back(tr["help" + std::to_string(n)]);
    return InstallStep::numberedSteps(steps);
}

std::string HelpPresenter::toolNote(const Tr& tr, const std::string& toolPath)
{
    return Tr::fmt(tr["helpAgent"], {{"path", toolPath}});
}

void HelpPresenter::modelChanged()
{
    const AppModel* m = model();
    const Tr& T = m ? m->tr() : Presenter::tr();
    // An empty path means it was not read yet; once filled it is kept, and later language changes
    // reuse it.
    if (m && toolPath_.empty())
        toolPath_ = m->cliPath();
    const QString steps = QString::fromStdString(installSteps(T));
    const QString note = QString::fromStdString(toolNote(T, toolPath_));
    if (steps == installSteps_ && note == toolNote_)
        return;
    installSteps_ = steps;
    toolNote_ = note;
    emit changed();
}

} // namespace velmora
