/*
 * Keeps two flags for the Shortcuts page, whether the list is empty and whether to offer an entry
 * Shortcut, and opens the Shortcut page for its buttons. Each snapshot change recomputes both from
 * the visible tokens, and the page is told only when one of them differs.
 */
#include "ui/pages/shortcuts_presenter.hpp"

#include <algorithm>

#include "ui/home_status.hpp"
#include "ui/model/app_model.hpp"

namespace velmora {

ShortcutsPresenter::ShortcutsPresenter(QObject* parent) : Presenter(parent)
{
    watch({&AppModel::snapshotChanged});
    // Sets the flags from the current snapshot, without waiting for its next change.
    modelChanged();
}

bool ShortcutsPresenter::offersEntry(const std::vector<TokenView>& listed, bool hasBots)
{
    const bool entryListed = std::any_of(listed.begin(), listed.end(),
                                         [](const TokenView& t) { return t.mode == ShortcutMode::entry; });
    return !listed.empty() && !entryListed && hasBots;
}

ShortcutDraft ShortcutsPresenter::entryDraft()
{
    return ShortcutDraft{std::nullopt, std::nullopt, true, std::nullopt, false};
}

void ShortcutsPresenter::modelChanged()
{
    const AppModel* m = model();
    // Without a model the list counts as empty and nothing is offered.
    const std::vector<TokenView> listed = m ? ShortcutList::visible(m->snapshot().tokens) : std::vector<TokenView>{};
    const bool empty = listed.empty();
    const bool offers = m && offersEntry(listed, !m->snapshot().bots.empty());
    if (empty == empty_ && offers == offersEntry_)
        return;
    empty_ = empty;
    offersEntry_ = offers;
    emit changed();
}

void ShortcutsPresenter::makeShortcut()
{
    // The model lands on the first setup step not done when the Shortcut page is not open yet.
    if (AppModel* m = model())
        m->go(Page::shortcut);
}

void ShortcutsPresenter::makeEntry()
{
    AppModel* m = model();
    if (!m)
        return;
    // The draft is set before the page opens, so that it is already there to be taken over.
    m->setDraft(entryDraft());
    m->go(Page::shortcut);
}

} // namespace velmora
