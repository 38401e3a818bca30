/*
 * Applies the user's choices and carries them to where they take effect. Preferences of the app
 * itself go through savePref() and the preferences writer, while settings shared with the gateway
 * go through writeSettings() and are followed by refresh(), which brings them back into the
 * snapshot. The look is derived, not stored: effectivelyDark() combines the preference with the
 * system's appearance, and both the dark flag and the icon are computed from it. The system watch
 * triggers the same two computations when the desktop changes.
 */
#include "ui/model/app_model.hpp"

#include <utility>

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include "ui/l10n.hpp"
#include "ui/model/system_appearance.hpp"

// Languages and other settings, the window's look and the app's presence on the desktop.
namespace velmora {

namespace {

// Linux has no Dock: bringing the app forward means raising and activating its visible windows.
void raiseWindows()
{
    // topLevelWindows() needs a GUI application. With no application, or a plain QCoreApplication,
    // the cast gives null and nothing is raised.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        window->raise();
        window->requestActivate();
    }
}

} // namespace

void AppModel::savePrefs(AppPrefs value)
{
    // Stored first, because the writer is handed prefs_ itself. prefsWritten() later waits until
    // the writer is idle.
    setPrefs(std::move(value));
    prefsWriter_->write(prefs_);
}

UiTask<void> AppModel::prefsWritten()
{
    while (prefsWriter_->busy())
        co_await uiSleep(shutdownStepMs);
}

// Reports a failure both by a toast and by returning false. It does not refresh, so callers do
// that themselves after a true result.
UiTask<bool> AppModel::writeSettings(SettingsPatch patch)
{
    std::exception_ptr failure;
    try {
        co_await backend_->putSettings(std::move(patch));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        toast(message(failure), Toast::Kind::error);
    co_return !failure;
}

UiTask<void> AppModel::setLanguages(std::optional<std::string> siriLang, std::optional<Lang> phoneLang,
                                    std::optional<Lang> uiLang, std::optional<bool> appleSigning, bool announce)
{
    SettingsPatch patch;
    if (siriLang && Langs::isSiriLang(siriLang)) {
        patch.siriLang = siriLang;
        const std::optional<std::string> current = snapshot_.siriLang;
        // Compared as Lang, not as code: a change between two Siri codes of one Lang leaves
        // siriLangBefore alone.
        if (Langs::langOfSiri(siriLang) != Langs::langOfSiri(current))
            savePref(&AppPrefs::siriLangBefore, current);
    }
    if (phoneLang)
        patch.phoneLang = std::string(code(*phoneLang));
    if (uiLang) {
        patch.uiLang = std::string(code(*uiLang));
        // The interface speaks the new language before the write, whatever its outcome.
        setTr(loadTr(*uiLang));
    }
    patch.appleSigning = appleSigning;
    // Read after setTr() and before the write, so the notice is in the language just chosen.
    const auto done = announce ? std::optional<std::string>(tr_.saved()) : std::nullopt;
    if (!co_await writeSettings(std::move(patch)))
        co_return;
    if (done)
        toast(*done, Toast::Kind::success);
    co_await refresh();
}

void AppModel::dismissLanguageSuggestion()
{
    if (!prefs_.siriLangBefore)
        return;
    savePref(&AppPrefs::siriLangBefore, std::nullopt);
    // The snapshot takes this preference over only in refresh(), so its copy is cleared here for
    // the change to show at once.
    auto snapshot = snapshot_;
    snapshot.siriLangBefore.reset();
    setSnapshot(std::move(snapshot));
}

void AppModel::markLanguageSeen()
{
    if (prefs_.languageSeen)
        return;
    savePref(&AppPrefs::languageSeen, true);
}

UiTask<void> AppModel::firstRunLanguages()
{
    if (prefs_.languageSeen)
        co_return;
    // Marked before the first suspension, so a second call made meanwhile returns at once.
    markLanguageSeen();
    if (!snapshot_.bots.empty() || !snapshot_.tokens.empty())
        co_return;
    const Lang lang = env_.uiLang ? *env_.uiLang : L10n::preferred(preferredLanguages());
    co_await setLanguages(std::string(info(lang).siri), lang, std::nullopt, std::nullopt, false);
    // setLanguages() may just have recorded the previous Siri language. Clearing it keeps this
    // automatic choice from leading to a suggestion.
    dismissLanguageSuggestion();
}

UiTask<void> AppModel::setKeepAwake(bool on)
{
    // Saved first, since the next start takes keepAwake from the preferences; the running host is
    // told separately.
    savePref(&AppPrefs::keepAwake, on);
    co_await backend_->setKeepAwake(on);
    co_await refresh();
}

void AppModel::setShowMenuBar(bool on)
{
    if (prefs_.showMenuBar == on)
        return;
    savePref(&AppPrefs::showMenuBar, on);
}

std::string AppModel::windowNote() const
{
    return prefs_.showMenuBar ? tr_.windowNote() : tr_.windowNoteHidden();
}

void AppModel::reopen()
{
    backend_->log({{"event", "app"}, {"action", "reopen"}, {"opener", bool(openMainWindow_)}});
    // The window is opened before raiseWindows() runs, because that skips windows that are not
    // visible.
    if (openMainWindow_)
        openMainWindow_();
    applyAppIcon();
    if (setup_.activate)
        setup_.activate();
    else
        raiseWindows();
}

void AppModel::showInDock()
{
    applyAppIcon();
}

void AppModel::setAppearance(Appearance value)
{
    savePref(&AppPrefs::appearance, value);
    applyAppearance();
}

SystemAppearance& AppModel::appearanceWatch()
{
    // Created on first use: with a fixed light or dark preference, effectivelyDark() answers
    // without the watch.
    if (!appearanceWatch_) {
        appearanceWatch_ = setup_.appearance ? setup_.appearance() : std::make_unique<PortalAppearance>();
        // The watch may tell from anywhere; the model reacts later, on the main thread, if it still exists.
        connect(appearanceWatch_.get(), &SystemAppearance::changed, this, [weak = QPointer<AppModel>(this)] {
            postToMain([weak] {
                if (!weak)
                    return;
                weak->applyAppearance();
                weak->applyAppIcon();
            });
        });
    }
    return *appearanceWatch_;
}

bool AppModel::effectivelyDark()
{
    switch (prefs_.appearance) {
    case Appearance::light:
        return false;
    case Appearance::dark:
        return true;
    case Appearance::system:
        break;
    }
    return appearanceWatch().dark();
}

void AppModel::applyAppearance()
{
    setDarkAppearance(effectivelyDark());
}

// Takes the user's choice. The AppIcon overload further down stores the icon resolved from that
// choice and the current darkness.
void AppModel::setAppIcon(IconChoice choice)
{
    savePref(&AppPrefs::icon, choice);
    applyAppIcon();
}

void AppModel::applyAppIcon()
{
    setAppIcon(resolved(prefs_.icon, effectivelyDark()));
}

void AppModel::setLoginItem(bool on)
{
    try {
        loginItems_->set(on);
        setLoginItemError(std::nullopt);
    } catch (const LoginItemError& e) {
        setLoginItemError(e.kind());
    } catch (...) {
        setLoginItemError(LoginItemError::Kind::failed);
    }
    // Read back after success and failure alike, so what is shown is the state found, not the one
    // asked for.
    setLoginItem(loginItems_->state());
}

void AppModel::openLoginItemsSettings()
{
    loginItems_->openSettings();
}

void AppModel::finishMacHints()
{
    savePref(&AppPrefs::macHintsDone, true);
}

void AppModel::setDarkAppearance(bool value)
{
    assign(darkAppearance_, std::move(value), &AppModel::darkAppearanceChanged);
}

void AppModel::setAppIcon(AppIcon value)
{
    assign(appIcon_, std::move(value), &AppModel::appIconChanged);
}

} // namespace velmora
