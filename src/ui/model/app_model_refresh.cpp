/*
 * Builds a new picture of the stored state and publishes it in one go. refresh() awaits the
 * backend for settings, credential, bots, tokens and gateway status, leaves file checks and the
 * host name tool to workers, and gathers the results in locals. Because other refreshes can start
 * during those waits, a run that is no longer the newest drops its picture. publish() then swaps
 * in the new state, moves the user off a closed step and prunes builds of retired tokens.
 * readLibrary() comes last, since it depends on the build that publish() leaves.
 */
#include "ui/model/app_model.hpp"

#include <utility>

#include "core/text/text.hpp"

// The refresh: the interface learns stored state only here.
namespace velmora {

namespace fs = std::filesystem;

UiTask<bool> AppModel::fileExists(fs::path file)
{
    co_return co_await onWorker(this, [file = std::move(file)] {
        std::error_code ec;
        return fs::exists(file, ec);
    });
}

UiTask<std::optional<ShortcutFile::Found>> AppModel::diskFile(std::string id)
{
    fs::path dir;
    try {
        dir = co_await backend_->artifactDir(std::move(id));
    } catch (...) {
        co_return std::nullopt;
    }
    co_return co_await onWorker(this, [dir = std::move(dir)] { return ShortcutFile::find(dir); });
}

// A token that is used or not pending answers false without touching the disk. A build known in
// memory is checked by its own path; otherwise the token's directory is searched. `info` is held
// by reference across suspensions, so the caller must keep it alive, as refresh() does with
// `infos`.
UiTask<bool> AppModel::hasFile(const TokenInfo& info)
{
    if (info.state != TokenState::pending || info.usedAt)
        co_return false;
    if (const auto built = builds_.find(info.id); built != builds_.end())
        co_return co_await fileExists(built->second.file);
    co_return (co_await diskFile(info.id)).has_value();
}

UiTask<void> AppModel::refresh()
{
    setRefreshes(refreshes_ + 1);
    // If refresh 4 is suspended when refresh 5 starts, refreshes_ becomes 5 while run 4 keeps its
    // own number, so run 4 returns before publishing.
    const auto number = refreshes_;

    // A store that cannot be reloaded keeps what it held.
    try {
        co_await backend_->refreshConfig();
    } catch (...) {
    }
    try {
        co_await backend_->refreshState();
    } catch (...) {
    }
    try {
        co_await backend_->refreshTokens();
    } catch (...) {
    }
    const Settings settings = co_await backend_->settings();

    std::optional<Credential> credential;
    try {
        credential = co_await backend_->resolveCredential();
    } catch (...) {
        // An unreadable key file counts as no key.
    }
    // Reported before the state is read, so credentialState() answers with this credential already
    // observed. An empty one is reported too.
    co_await backend_->observeCredential(credential);
    const AcceptedState access = co_await backend_->credentialState();
    const LoginStatus login = co_await backend_->loginStatus();

    const std::vector<Bot> configured = co_await backend_->bots();
    std::vector<BotView> bots;
    bots.reserve(configured.size());
    for (const auto& bot : configured) {
        const bool synced = (co_await backend_->cursor(bot.key)).has_value();
        bots.push_back(BotView::from(bot, synced));
    }

    Snapshot next;
    next.applySettings(settings);

    const std::vector<TokenInfo> infos = co_await backend_->tokens();
    std::vector<TokenView> tokens;
    tokens.reserve(infos.size());
    for (const auto& info : infos) {
        const bool file = co_await hasFile(info);
        const auto built = prefs_.builtFor.find(info.id);
        tokens.push_back(TokenView::from(info, file,
                                         built == prefs_.builtFor.end() ? std::nullopt
                                                                        : std::optional<std::string>(built->second)));
    }

    GatewayStatus status = co_await backend_->status();

    // The host name runs a tool: on a worker, at most every 30 s. A stale refresh may still store it.
    const auto now = std::chrono::system_clock::now();
    // An empty name is asked for again at each refresh. With 30 s, a name stored at second 100 is
    // kept at 120 and fetched again at 131.
    if (hostName_.empty() || hostNameAt_ < now - hostNameEvery) {
        std::string name = co_await onWorker(this, setup_.hostName);
        setHostName(std::move(name));
        // Stamped after the tool has answered, so its running time does not shorten the interval.
        setHostNameAt(std::chrono::system_clock::now());
    }

    if (credential)
        next.credential = CredentialView{credential->source, access};
    next.login = login;
    next.bots = std::move(bots);
    next.tokens = std::move(tokens);
    const auto port = Snapshot::gatewayPort(status, env_.port ? std::optional<std::int64_t>(*env_.port) : std::nullopt,
                                            settings.port);
    next.gatewayURL = Snapshot::gatewayAddress(hostName_, port);
    next.siriLangBefore = prefs_.siriLangBefore;

    ActivityList activity;
    // A stopped gateway publishes an empty list; a running one whose read fails keeps the list
    // already shown.
    if (status.running) {
        try {
            activity = co_await backend_->recentActivity(activityLimit);
        } catch (...) {
            activity = activity_;
        }
    }

    // The autostart file is read on a worker, every refresh.
    LoginItemState loginItem = loginItem_;
    try {
        loginItem = co_await onWorker(this, [items = loginItems_] { return items->state(); });
    } catch (...) {
    }

    // Only the newest refresh publishes, and from here to the library read nothing suspends.
    if (refreshes_ != number)
        co_return;
    publish(std::move(next), std::move(status), std::move(activity), loginItem);
    co_await readLibrary();
}

void AppModel::publish(Snapshot snapshot, GatewayStatus status, ActivityList activity, LoginItemState loginItem)
{
    setSnapshot(std::move(snapshot));
    setStatus(std::move(status));
    setActivity(std::move(activity));
    setLoginItem(loginItem);

    if (loaded_ && isStep(page_) && !Flow::progress(snapshot_)[page_].open) {
        setPage(Flow::landing(page_, snapshot_));
        setVisit(visit_ + 1);
    }

    // A token missing from the list counts as gone, just like a retired one.
    const auto live = [&](const std::string& id) {
        for (const auto& token : snapshot_.tokens)
            if (token.id == id)
                return token.state != TokenState::retired;
        return false;
    };
    if (build_ && !live(build_->tokenId))
        setBuild(std::nullopt);
    const auto before = batch_.size();
    std::erase_if(batch_, [&](const ShortcutBuild& b) { return !live(b.tokenId); });
    if (batch_.size() != before)
        emit batchChanged();
    // Runs after the pruning. If build_ is A and the batch holds A and B, retiring A removes it
    // from both places and B becomes build_.
    if (!build_ && !batch_.empty())
        setBuild(batch_.front());
}

UiTask<void> AppModel::readLibrary()
{
    if (page_ != Page::install || prefs_.installTarget != InstallTarget::mac || !build_)
        co_return;
    const auto now = std::chrono::system_clock::now();
    if (libraryAt_ > now - libraryEvery)
        co_return;
    // Set before the wait, so a call arriving meanwhile returns early, and a failed listing is not
    // retried until libraryEvery has passed.
    setLibraryAt(now);
    OptionalNames names;
    try {
        if (env_.library)
            names = co_await onWorker(this, env_.library);
    } catch (...) {
        // A listing that fails clears the list.
    }
    setLibrary(std::move(names));
}

// Returns a reference to tr_ or to a cache with a single slot. It must not be kept past a language
// change, because a call for another language replaces the cached table.
const Tr& AppModel::phoneTr()
{
    const Lang lang = snapshot_.phoneLang;
    if (lang == tr_.lang)
        return tr_;
    if (!phoneTrCache_ || phoneTrCache_->lang != lang)
        phoneTrCache_ = loadTr(lang);
    return *phoneTrCache_;
}

} // namespace velmora
