/*
 * Turns the model's map of page states into two flag arrays and answers questions by page name
 * from them; both sides go by a step's place in setupSteps, so filling and reading must keep that
 * one order.
 */
#include "ui/pages/progress_value.hpp"

#include "ui/flow.hpp"

namespace velmora {

namespace {

// The step's place in setup order, -1 for another page.
int stepIndex(const QString& page)
{
    const auto known = pageFrom(page.toStdString());
    // An unknown name fails the loop condition at once, so it ends in -1 like a page outside the
    // setup.
    for (std::size_t i = 0; known && i < setupSteps.size(); ++i)
        if (setupSteps[i] == *known)
            return int(i);
    return -1;
}

} // namespace

ProgressValue ProgressValue::of(const std::map<Page, StepState>& progress)
{
    ProgressValue out;
    for (std::size_t i = 0; i < setupSteps.size(); ++i) {
        // A step missing from the map keeps its false flags.
        if (const auto it = progress.find(setupSteps[i]); it != progress.end()) {
            out.doneSteps[i] = it->second.done;
            out.openSteps[i] = it->second.open;
        }
    }
    return out;
}

bool ProgressValue::done(const QString& page) const
{
    const int i = stepIndex(page);
    return i >= 0 && doneSteps[std::size_t(i)];
}

bool ProgressValue::open(const QString& page) const
{
    const int i = stepIndex(page);
    return i >= 0 && openSteps[std::size_t(i)];
}

} // namespace velmora
