/*
 * Carries calls from QML to the attached AppModel. The methods get the model through actor(),
 * which warns and yields null when none is attached, and convert Qt strings to standard strings,
 * optionals or enum values on the way. Names standing for a fixed choice go through known() as
 * well, and the model is called only if both steps succeed. Model calls that return a task are
 * handed to spawn(); the others are plain calls. No method returns anything to QML, so a refused
 * call shows only as a warning.
 */
#include "ui/pages/model_view.hpp"

#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlinfo.h>

#include "ui/model/app_model.hpp"

// The actions the views call: each turns QML's values into the model's and starts its work.
namespace velmora {

namespace {

// The result is UTF-8, so its length can differ from the QString's: a precomposed "é" is one QChar
// but two bytes here.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// Order and duplicates are kept, and an empty list gives an empty vector.
std::vector<std::string> utf8(const QStringList& list)
{
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(s.toStdString());
    return out;
}

// Null and empty strings both become nullopt, since isEmpty() is true for either. Nothing is
// trimmed, so a single space still counts as a value.
std::optional<std::string> optional(const QString& s)
{
    return s.isEmpty() ? std::nullopt : std::optional<std::string>(s.toStdString());
}

// The model's value of a name from QML; none, with a warning naming the action, for a name it
// does not know.
template <class Parse>
auto known(const QObject* view, Parse parse, const QString& value, const char* action)
{
    // The parser has to take a standard string and return something that tests false when nothing
    // matches. That result is returned as it is, so callers test it before dereferencing it.
    auto parsed = parse(value.toStdString());
    if (!parsed)
        qmlWarning(view) << action << ": unknown value " << value;
    return parsed;
}

} // namespace

// The action name serves only the warning's text. The result can be null, so callers test it
// before use.
AppModel* ModelView::actor(const char* action) const
{
    if (!model_)
        qmlWarning(this) << action << ": no model is attached";
    return model_;
}

void ModelView::go(const QString& page)
{
    // The name is parsed before the model is looked up, so an unknown page with no model attached
    // gives both warnings.
    const auto value = known(this, pageFrom, page, "go");
    if (auto* m = actor("go"); m && value)
        m->go(*value);
}

void ModelView::setDraft(const QString& bot, const QString& replaces, bool entry, const QString& siriLang,
                         bool conversation)
{
    if (auto* m = actor("setDraft"))
        m->setDraft(ShortcutDraft{optional(bot), optional(replaces), entry, optional(siriLang), conversation});
}

void ModelView::clearDraft()
{
    if (auto* m = actor("clearDraft"))
        m->setDraft(std::nullopt);
}

void ModelView::clearRenamedNotice()
{
    if (auto* m = actor("clearRenamedNotice"))
        m->setRenamedNotice(std::nullopt);
}

void ModelView::setMainWindow(QWindow* window)
{
    auto* m = actor("setMainWindow");
    if (!m)
        return;
    // A null window replaces the earlier opener with an empty one, so the model does not keep a
    // callback for a window QML has let go.
    if (!window) {
        m->setOpenMainWindow({});
        return;
    }
    // The model may keep this callback longer than the window lives. The QPointer turns null when
    // the window is destroyed, so a late call does nothing instead of using a dangling pointer.
    m->setOpenMainWindow([window = QPointer<QWindow>(window)] {
        if (!window)
            return;
        // A hidden window has to be shown before raising it or asking for focus can have a visible
        // effect.
        window->show();
        window->raise();
        window->requestActivate();
    });
}

void ModelView::toast(const QString& text, const QString& kind)
{
    // An unknown kind drops the whole toast, text included; there is no default kind to fall back
    // on.
    const auto value = known(this, ToastListModel::kindFrom, kind, "toast");
    if (auto* m = actor("toast"); m && value)
        m->toast(utf8(text), *value);
}

void ModelView::refresh()
{
    if (auto* m = actor("refresh"))
        spawn(m->refresh());
}

void ModelView::startGateway()
{
    if (auto* m = actor("startGateway"))
        spawn(m->startGateway());
}

void ModelView::checkKeyIfUnchecked()
{
    if (auto* m = actor("checkKeyIfUnchecked"))
        spawn(m->checkKeyIfUnchecked());
}

void ModelView::saveKey(const QString& key)
{
    if (auto* m = actor("saveKey"))
        spawn(m->saveKey(utf8(key)));
}

void ModelView::removeKey()
{
    if (auto* m = actor("removeKey"))
        spawn(m->removeKey());
}

void ModelView::undoRemoveKey()
{
    if (auto* m = actor("undoRemoveKey"))
        spawn(m->undoRemoveKey());
}

void ModelView::addByName(const QString& name, const QString& confirm, bool strict)
{
    if (auto* m = actor("addByName"))
        spawn(m->addByName(utf8(name), utf8(confirm), strict));
}

void ModelView::addBySession(const QString& sessionId, const QString& name, bool strict)
{
    if (auto* m = actor("addBySession"))
        spawn(m->addBySession(utf8(sessionId), utf8(name), strict));
}

void ModelView::createBot(const QString& name)
{
    if (auto* m = actor("createBot"))
        spawn(m->createBot(utf8(name)));
}

void ModelView::renameBot(const QString& key, const QString& name)
{
    if (auto* m = actor("renameBot"))
        spawn(m->renameBot(utf8(key), utf8(name)));
}

void ModelView::setStrict(const QString& key, bool on)
{
    if (auto* m = actor("setStrict"))
        spawn(m->setStrict(utf8(key), on));
}

void ModelView::removeBot(const QString& key)
{
    if (auto* m = actor("removeBot"))
        spawn(m->removeBot(utf8(key)));
}

void ModelView::revoke(const QString& tokenId)
{
    if (auto* m = actor("revoke"))
        spawn(m->revoke(utf8(tokenId)));
}

void ModelView::setTokenBots(const QString& tokenId, const QStringList& botKeys)
{
    if (auto* m = actor("setTokenBots"))
        spawn(m->setTokenBots(utf8(tokenId), utf8(botKeys)));
}

void ModelView::setUiLang(const QString& lang)
{
    const auto value = known(this, langFromCode, lang, "setUiLang");
    if (auto* m = actor("setUiLang"); m && value)
        spawn(m->setLanguages(std::nullopt, std::nullopt, value, std::nullopt, false));
}

void ModelView::setPhoneLang(const QString& lang)
{
    const auto value = known(this, langFromCode, lang, "setPhoneLang");
    if (auto* m = actor("setPhoneLang"); m && value)
        spawn(m->setLanguages(std::nullopt, value, std::nullopt, std::nullopt, true));
}

void ModelView::setSiriLang(const QString& siriLang)
{
    if (auto* m = actor("setSiriLang"))
        spawn(m->setLanguages(utf8(siriLang), std::nullopt, std::nullopt, std::nullopt, true));
}

void ModelView::dismissLanguageSuggestion()
{
    if (auto* m = actor("dismissLanguageSuggestion"))
        m->dismissLanguageSuggestion();
}

void ModelView::makeReplacements(bool consent)
{
    if (auto* m = actor("makeReplacements"))
        spawn(m->makeReplacements(std::nullopt, consent));
}

void ModelView::giveSigningConsent()
{
    if (auto* m = actor("giveSigningConsent"))
        spawn(m->giveSigningConsent());
}

void ModelView::setKeepAwake(bool on)
{
    if (auto* m = actor("setKeepAwake"))
        spawn(m->setKeepAwake(on));
}

void ModelView::setShowMenuBar(bool on)
{
    if (auto* m = actor("setShowMenuBar"))
        m->setShowMenuBar(on);
}

void ModelView::setAppearance(const QString& appearance)
{
    const auto value = known(this, appearanceFrom, appearance, "setAppearance");
    if (auto* m = actor("setAppearance"); m && value)
        m->setAppearance(*value);
}

void ModelView::setAppIcon(const QString& icon)
{
    const auto value = known(this, iconChoiceFrom, icon, "setAppIcon");
    if (auto* m = actor("setAppIcon"); m && value)
        m->setAppIcon(*value);
}

void ModelView::setLoginItem(bool on)
{
    if (auto* m = actor("setLoginItem"))
        m->setLoginItem(on);
}

void ModelView::openLoginItemsSettings()
{
    if (auto* m = actor("openLoginItemsSettings"))
        m->openLoginItemsSettings();
}

void ModelView::finishMacHints()
{
    if (auto* m = actor("finishMacHints"))
        m->finishMacHints();
}

void ModelView::setUsageCounts(bool on)
{
    if (auto* m = actor("setUsageCounts"))
        spawn(m->setUsageCounts(on));
}

void ModelView::setUpdateCheck(bool on)
{
    if (auto* m = actor("setUpdateCheck"))
        spawn(m->setUpdateCheck(on));
}

void ModelView::openUpdate()
{
    if (auto* m = actor("openUpdate"))
        m->openUpdate();
}

void ModelView::setImportKeep(const QString& tokenId, bool keep)
{
    auto* m = actor("setImportKeep");
    if (!m)
        return;
    // This is a copy, so the edits below touch nothing in the model until setImportKeep() hands
    // the whole collection back. With ids a and b, keep false for b sends back just a; erasing an
    // id that is not there changes nothing.
    auto ids = m->importKeep();
    if (keep)
        ids.insert(utf8(tokenId));
    else
        ids.erase(utf8(tokenId));
    m->setImportKeep(std::move(ids));
}

void ModelView::dismissImport()
{
    if (auto* m = actor("dismissImport"))
        m->dismissImport();
}

void ModelView::reviewImport()
{
    if (auto* m = actor("reviewImport"))
        m->reviewImport();
}

void ModelView::importLegacy()
{
    if (auto* m = actor("importLegacy"))
        spawn(m->importLegacy());
}

void ModelView::resetEverything(bool removeKey)
{
    if (auto* m = actor("resetEverything"))
        spawn(m->resetEverything(removeKey));
}

void ModelView::install(const QString& tokenId)
{
    auto* m = actor("install");
    if (!m)
        return;
    // The model's install() takes the token itself and not its id, so the id is looked up in the
    // current snapshot. The first match starts the work and returns.
    for (const auto& token : m->snapshot().tokens) {
        if (token.id == utf8(tokenId)) {
            spawn(m->install(token));
            return;
        }
    }
    // Reached only when no token matched, for example with an empty snapshot or an id no longer in
    // it; no work is started then.
    qmlWarning(this) << "install: no token " << tokenId;
}

void ModelView::makeCopy(const QString& tokenId, bool consent, bool replacing, bool otherAccount)
{
    if (auto* m = actor("makeCopy"))
        spawn(m->makeCopy(utf8(tokenId), consent, replacing, otherAccount));
}

void ModelView::setInstallTarget(const QString& target)
{
    const auto value = known(this, installTargetFrom, target, "setInstallTarget");
    if (auto* m = actor("setInstallTarget"); m && value)
        m->setInstallTarget(*value);
}

void ModelView::reveal(const QString& tokenId)
{
    if (auto* m = actor("reveal"))
        spawn(m->reveal(utf8(tokenId)));
}

void ModelView::addOnMac(const QString& tokenId)
{
    if (auto* m = actor("addOnMac"))
        spawn(m->addOnMac(utf8(tokenId)));
}

// Takes a name, as showInShortcuts() does, while reveal() and addOnMac() take a token id; both are
// plain strings, so the compiler cannot tell them apart.
void ModelView::tryOnMac(const QString& name)
{
    if (auto* m = actor("tryOnMac"))
        spawn(m->tryOnMac(utf8(name)));
}

void ModelView::showInShortcuts(const QString& name)
{
    if (auto* m = actor("showInShortcuts"))
        spawn(m->showInShortcuts(utf8(name)));
}

void ModelView::openShortcuts()
{
    if (auto* m = actor("openShortcuts"))
        spawn(m->openShortcuts());
}

void ModelView::clearActivity()
{
    if (auto* m = actor("clearActivity"))
        spawn(m->clearActivity());
}

} // namespace velmora
