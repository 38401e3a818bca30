/*
 * Feeds one row of the Shortcuts page and carries out its actions on the model. A new token id or
 * a model change leads to show(), which looks the token up in the snapshot, has ShortcutRowRules
 * work out the texts and menu flags, and signals only when the result differs. Install and revoke
 * are followed to their end with a busy flag each, while the two remake actions leave a draft in
 * the model and open the Shortcut page.
 */
#include "ui/pages/shortcut_row_presenter.hpp"

#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"
#include "ui/pages/qml_values.hpp"
#include "ui/pages/shortcut_row_rules.hpp"

namespace velmora {

ShortcutRowPresenter::ShortcutRowPresenter(QObject* parent) : Presenter(parent)
{
    // The texts depend on the snapshot and on the interface language, so a change of either has to
    // refresh the row.
    watch({&AppModel::snapshotChanged, &AppModel::trChanged});
}

void ShortcutRowPresenter::setTokenId(const QString& id)
{
    if (id == tokenId_)
        return;
    tokenId_ = id;
    emit tokenIdChanged();
    show();
}

void ShortcutRowPresenter::modelChanged()
{
    show();
}

void ShortcutRowPresenter::show()
{
    const AppModel* m = model();
    const TokenView* token = m ? m->snapshot().token(tokenId_.toStdString()) : nullptr;
    // A token that left the snapshot keeps its last texts while its row goes away.
    if (!token)
        return;
    using QmlValues::text;
    const Tr& T = m->tr();
    const ShortcutStatus status = ShortcutRowRules::status(*token, m->snapshot());
    const ShortcutRowRules::Menu menu = ShortcutRowRules::menu(*token);
    // The values are matched to the fields of Shown by position. Neighbouring fields share a type,
    // so swapping two of them would still compile and show the wrong text or menu entry.
    Shown next{text(ShortcutRowRules::details(*token, m->snapshot(), T)),
               text(ShortcutRowRules::made(*token, T)),
               text(ShortcutRowRules::statusName(status)),
               text(ShortcutStatuses::label(status, T)),
               menu.changeLanguage,
               menu.conversation,
               menu.conversationOn,
               menu.editBots,
               text(ShortcutRowRules::revokeTitle(*token, T)),
               text(ShortcutRowRules::revokeMessage(T))};
    // One signal serves all the shown properties, so an unchanged result must stop here or each
    // snapshot change would make QML read every one of them again.
    if (next == shown_)
        return;
    shown_ = std::move(next);
    emit shownChanged();
}

void ShortcutRowPresenter::setInstalling(bool on)
{
    if (on == installing_)
        return;
    installing_ = on;
    emit installingChanged();
}

void ShortcutRowPresenter::setRevoking(bool on)
{
    if (on == revoking_)
        return;
    revoking_ = on;
    emit revokingChanged();
}

void ShortcutRowPresenter::install()
{
    AppModel* m = model();
    const TokenView* token = m ? m->snapshot().token(tokenId_.toStdString()) : nullptr;
    if (!token || installing_)
        return;
    // The flag goes up before the model is called, so a second press during the call is already
    // turned away by the check above.
    setInstalling(true);
    // The model reports its own failures; the button must come back whatever the outcome.
    follow(this, m->install(*token), [this] { setInstalling(false); },
           [this](std::exception_ptr) { setInstalling(false); });
}

void ShortcutRowPresenter::revoke()
{
    AppModel* m = model();
    // Only the id is needed here, unlike in install(), so the request goes out even when the
    // snapshot no longer holds the token.
    if (!m || tokenId_.isEmpty() || revoking_)
        return;
    setRevoking(true);
    follow(this, m->revoke(tokenId_.toStdString()), [this] { setRevoking(false); },
           [this](std::exception_ptr) { setRevoking(false); });
}

void ShortcutRowPresenter::changeLanguage()
{
    AppModel* m = model();
    const TokenView* token = m ? m->snapshot().token(tokenId_.toStdString()) : nullptr;
    if (!token)
        return;
    // The draft must be in the model before the page opens, because ShortcutStepPresenter picks it
    // up in its constructor and then clears it.
    m->setDraft(ShortcutRowRules::languageDraft(*token));
    m->go(Page::shortcut);
}

void ShortcutRowPresenter::switchConversation()
{
    AppModel* m = model();
    const TokenView* token = m ? m->snapshot().token(tokenId_.toStdString()) : nullptr;
    if (!token)
        return;
    // The same order as in changeLanguage() holds: first the draft, then the page.
    m->setDraft(ShortcutRowRules::conversationDraft(*token));
    m->go(Page::shortcut);
}

} // namespace velmora
