/*
 * Takes an issued Shortcut from its token to where it is used: the install page, the Shortcuts
 * app, the file manager or a download link. For the install page, install reuses the current
 * build, describes the Shortcut again through buildView, or makes a replacement through makeCopy.
 * The file actions find their file by token id with builtFile and open or reveal it on a worker.
 * builtFile throws when there is no usable file, so callers either catch that or leave it to run.
 */
#include "ui/model/app_model.hpp"

#include <algorithm>
#include <utility>

#include "core/shortcut/shortcuts_library.hpp"
#include "core/text/url.hpp"
#include "ui/app_error.hpp"
#include "ui/desktop.hpp"
#include "ui/shortcuts_url.hpp"

// Delivery: the install page and its Shortcut, the Shortcuts app, the file manager, download
// links for a phone, clearing the activity, and the main window's page changes.
namespace velmora {

namespace {

// A new Shortcut asked for with the settings of an issued one.
ShortcutInput inputOf(const TokenView& token)
{
    ShortcutInput input;
    // A token without bots gives an empty key. Name, replaces and otherAccount stay unset here,
    // because each caller decides them differently.
    input.bot = token.bots.empty() ? std::string() : token.bots.front();
    input.entry = token.mode == ShortcutMode::entry;
    input.bots = token.bots;
    input.siriLang = token.siriLang;
    input.conversation = token.mode == ShortcutMode::conversation;
    return input;
}

// Scheme, user, host and port of an address: what a download link keeps of it.
std::string originOf(const UrlParts& parts, const std::string& whole)
{
    // Without a host there is nothing to rebuild from, so the whole text is returned. Otherwise
    // path and query are dropped: user u, host mac, port 8080 and path /x leave u@mac:8080 after
    // the scheme.
    if (parts.host.empty())
        return whole;
    std::string out = parts.scheme + "://";
    if (parts.userInfo)
        out += *parts.userInfo + "@";
    out += parts.host;
    if (parts.port)
        out += ":" + std::to_string(*parts.port);
    return out;
}

} // namespace

void AppModel::go(Page wanted)
{
    // The page shown can differ from the one wanted, so the draft is judged by where the user
    // lands. It survives only on the shortcut page.
    const Page page = Flow::landing(wanted, snapshot_);
    if (page != Page::shortcut)
        setDraft(std::nullopt);
    setPage(page);
    // Counted even when the page stays the same, so a repeated request is still a new visit.
    setVisit(visit_ + 1);
}

void AppModel::setInstallTarget(InstallTarget target)
{
    if (prefs_.installTarget == target)
        return;
    savePref(&AppPrefs::installTarget, target);
    // The install page shows this machine's library at once, not at the next refresh.
    setLibraryAt(TimePoint::min());
    // Not awaited: the setter returns while the library is still being read.
    spawn(readLibrary());
}

UiTask<void> AppModel::install(TokenView token)
{
    // With the install step closed, go still gets the install page as its wish and lets
    // Flow::landing pick the page; no build is prepared.
    if (!Flow::progress(snapshot_)[Page::install].open) {
        go(Page::install);
        co_return;
    }
    if (Flow::needsUpdate(token, snapshot_)) {
        // The replacement becomes build_ inside makeShortcut, so it is not set here. When nothing
        // was made, the user stays on the current page.
        const auto remade = co_await makeCopy(token.id, false, true, false);
        if (!remade)
            co_return;
        setBatch({});
        go(Page::install);
        co_return;
    }
    // A build already held for this token is shown as it is; buildView runs only for a different
    // one.
    if (!build_ || build_->tokenId != token.id) {
        ShortcutBuild view = co_await buildView(std::move(token));
        setBuild(std::move(view));
    }
    setBatch({});
    go(Page::install);
}

// Makes a new Shortcut from the settings of an issued one. An unknown or retired token, or a
// refused consent, gives nullopt before anything is made.
UiTask<AppModel::OptionalBuild> AppModel::makeCopy(std::string id, bool consent, bool replacing, bool otherAccount)
{
    const auto found = std::find_if(snapshot_.tokens.begin(), snapshot_.tokens.end(),
                                    [&](const TokenView& t) { return t.id == id; });
    if (found == snapshot_.tokens.end() || found->state == TokenState::retired)
        co_return std::nullopt;
    // Copied because the consent step can refresh the snapshot while this coroutine is suspended,
    // which would leave the iterator dangling.
    const TokenView token = *found;
    if (consent) {
        const bool consented = co_await giveSigningConsent();
        if (!consented)
            co_return std::nullopt;
    }
    ShortcutInput input = inputOf(token);
    // A replacement or a copy for another account keeps the label; a plain copy leaves the name
    // open for profile to settle.
    if (replacing || otherAccount)
        input.name = token.label;
    if (replacing)
        input.replaces = token.id;
    // Replacing wins: with both flags true, the request carries replaces and otherAccount is
    // false.
    input.otherAccount = otherAccount && !replacing;
    co_return co_await makeShortcut(std::move(input), snapshot_.appleSigning);
}

// Describes an issued Shortcut without making it again. Both lookups may fail: no file means it is
// shown as unsigned, and no plan means a view with the spoken phrase but no steps.
UiTask<ShortcutBuild> AppModel::buildView(TokenView token)
{
    ShortcutInput input = inputOf(token);
    input.name = token.label;
    // The token names itself as the one replaced, so profile can keep its label instead of
    // treating it as taken by another Shortcut.
    input.replaces = token.id;
    bool isSigned = false;
    try {
        isSigned = (co_await builtFile(token.id)).isSigned;
    } catch (...) {
    }
    std::optional<ShortcutPlan> plan;
    try {
        plan = co_await profile(std::move(input));
    } catch (...) {
    }
    if (!plan) {
        ShortcutBuild view;
        view.tokenId = token.id;
        view.name = token.label;
        view.isSigned = isSigned;
        view.say = Langs::heySiri(token.siriLang, token.label);
        co_return view;
    }
    // The host noted when the Shortcut was made comes first, since the gateway address may have
    // changed since then.
    const auto builtFor = prefs_.builtFor.find(token.id);
    std::string host = builtFor != prefs_.builtFor.end() ? builtFor->second : plan->host;
    co_return describe(plan->profile, token.id, token.label, isSigned, std::move(host),
                       token.mode == ShortcutMode::conversation);
}

bool AppModel::hasShortcutsApp() const
{
    return desktop_->hasShortcutsApp();
}

// Runs one desktop call on a worker and returns whether it succeeded. Exceptions end here as an
// error toast, so callers need only the result.
UiTask<bool> AppModel::useShortcutsApp(std::function<void(Desktop&)> call)
{
    std::exception_ptr failure;
    try {
        if (!desktop_->hasShortcutsApp())
            throw DesktopError("the Shortcuts app does not exist on this system");
        // The closure holds its own copies of the desktop pointer and the call, so the worker does
        // not reach into the model's members.
        co_await onWorker(this, [desktop = desktop_, call = std::move(call)] { call(*desktop); });
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    toast(message(failure), Toast::Kind::error);
    co_return false;
}

UiTask<void> AppModel::addOnMac(std::string id)
{
    // Without the app there is nothing to add to: nothing is noted, listed or opened.
    if (!desktop_->hasShortcutsApp()) {
        // Called only for its error toast: the missing app makes it throw before the empty
        // function could be invoked.
        co_await useShortcutsApp({});
        co_return;
    }
    const auto& opened = prefs_.addedOnMac;
    // An id already noted skips the name check, because the library may by now hold this very
    // Shortcut under that name.
    if (std::find(opened.begin(), opened.end(), id) == opened.end()) {
        std::optional<BuiltFile> built;
        // A failure here only skips the check; addSteps looks the file up again inside run, where
        // the error is handled.
        try {
            built = co_await builtFile(id);
        } catch (...) {
        }
        if (built) {
            OptionalNames names;
            try {
                if (env_.library)
                    names = co_await onWorker(this, env_.library);
            } catch (...) {
            }
            if (names) {
                setLibrary(names);
                setLibraryAt(std::chrono::system_clock::now());
                // Another Shortcut has the name: opening the file would add a renamed copy.
                if (ShortcutsLibrary::has(*names, built->name))
                    co_return;
            }
        }
    }
    co_await run(std::nullopt, [this, id] { return addSteps(id); });
    // Opening the file may change the library, so the last reading is marked as outdated.
    setLibraryAt(TimePoint::min());
}

UiTask<void> AppModel::addSteps(std::string id)
{
    const BuiltFile built = co_await builtFile(id);
    if (std::find(prefs_.addedOnMac.begin(), prefs_.addedOnMac.end(), id) == prefs_.addedOnMac.end()) {
        // Noted before the file is opened, so it stays noted even when opening fails.
        auto prefs = prefs_;
        prefs.addedOnMac.push_back(id);
        // Drops notes of tokens that are retired or absent, but keeps the new id even if the
        // snapshot lacks it. With A pending, B retired and C being added, A and C remain.
        std::erase_if(prefs.addedOnMac, [&](const std::string& noted) {
            return noted != id && std::none_of(snapshot_.tokens.begin(), snapshot_.tokens.end(), [&](const TokenView& t) {
                       return t.id == noted && t.state != TokenState::retired;
                   });
        });
        savePrefs(std::move(prefs));
    }
    co_await onWorker(this, [desktop = desktop_, file = built.file] { desktop->openInShortcutsApp(file); });
    backend_->log({{"event", "setup"}, {"action", "add-on-mac"}});
}

UiTask<void> AppModel::tryOnMac(std::string name)
{
    const auto url = ShortcutsURL::run(name);
    // A name that gives no link ends the call quietly, without a toast.
    if (!url)
        co_return;
    const bool opened = co_await useShortcutsApp([url = *url](Desktop& d) { d.openShortcutsLink(url); });
    if (opened)
        backend_->log({{"event", "setup"}, {"action", "try-on-mac"}});
}

UiTask<void> AppModel::showInShortcuts(std::string name)
{
    const auto url = ShortcutsURL::open(name);
    if (!url)
        co_return;
    co_await useShortcutsApp([url = *url](Desktop& d) { d.openShortcutsLink(url); });
}

UiTask<void> AppModel::openShortcuts()
{
    co_await useShortcutsApp([](Desktop& d) { d.openShortcutsApp(); });
}

UiTask<void> AppModel::reveal(std::string id)
{
    // The lambda passes id by value, so the frame of revealSteps owns its copy and does not depend
    // on the closure.
    co_await run(std::nullopt, [this, id] { return revealSteps(id); });
}

UiTask<void> AppModel::revealSteps(std::string id)
{
    const BuiltFile built = co_await builtFile(std::move(id));
    co_await onWorker(this, [desktop = desktop_, file = built.file] { desktop->reveal(file); });
}

UiTask<std::optional<DownloadLink>> AppModel::link(std::string id)
{
    co_return co_await run<DownloadLink>(std::nullopt, [this, id] { return linkSteps(id); });
}

UiTask<DownloadLink> AppModel::linkSteps(std::string id)
{
    const BuiltFile built = co_await builtFile(id);
    // Checked before the link is created, so an unusable address leaves no link behind.
    const auto parts = Url::split(built.baseUrl);
    if (!parts)
        throw AppError("gateway-url");
    const Downloads::Created created = co_await backend_->createLink(built.file, built.name, std::move(id));
    backend_->log({{"event", "setup"}, {"action", "link-created"}});
    // The base address loses its path: port 8080 with path /gw gives an address ending in
    // :8080/dl/ and the link's id.
    co_return DownloadLink{originOf(*parts, built.baseUrl) + "/dl/" + created.id, created.expiresAt};
}

UiTask<void> AppModel::clearActivity()
{
    co_await run(tr_["cleared"], [this] { return clearSteps(); });
    setActivity({});
    co_await refresh();
}

UiTask<void> AppModel::clearSteps()
{
    co_await backend_->clearActivity();
    // Logged after the clearing has returned, so a failed attempt leaves no such event.
    backend_->log({{"event", "activity-cleared"}});
}

} // namespace velmora
