#include "ui/model/app_model.hpp"

#include <utility>

#include "core/housekeeping/reset.hpp"
#include "core/store/file_util.hpp"
#include "ui/l10n.hpp"

// Importing the earlier version's folder and resetting everything: both need the gateway stopped
// while the housekeeping does the file work, and start it again whatever the outcome.
namespace velmora {

std::filesystem::path AppModel::legacyFolder() const
{
    return TSImport::defaultSource(env_.userHome);
}

std::string AppModel::legacyFolderName() const
{
    const std::string home = Home::standardize(env_.userHome).string();
    const std::string folder = Home::standardize(legacyFolder()).string();
    if (folder.size() > home.size() + 1 && folder.starts_with(home) && folder[home.size()] == '/')
        return "~" + folder.substr(home.size());
    return folder;
}

bool AppModel::canImport() const
{
    // Not while a reset runs: the import would be refused by the folder's lock anyway, after
    // starting a second gateway start of its own.
    return legacy_.has_value() && snapshot_.bots.empty() && snapshot_.tokens.empty() && !resetting_;
}

bool AppModel::offersImport() const
{
    return canImport() && !prefs_.importDismissed;
}

void AppModel::dismissImport()
{
    savePref(&AppPrefs::importDismissed, true);
}

void AppModel::reviewImport()
{
    savePref(&AppPrefs::importDismissed, false);
}

UiTask<bool> AppModel::importLegacy()
{
    // Tested and set with no suspension between: a second import cannot start meanwhile.
    if (!canImport() || importing_)
        co_return false;
    setImporting(true);
    co_await backend_->stop();

    // In developer mode the reserved ports count as taken whatever listens there, so a developer
    // run never imports a configuration that points at a real gateway's port.
    const bool dev = env_.dev;
    TSImport::PortTest isListening = [dev](std::int64_t port) {
        if (dev && AppEnv::reservedPorts.contains(static_cast<int>(port)))
            return true;
        return TSImport::listening(port);
    };
    std::optional<TSImport::Report> report;
    std::exception_ptr failure;
    try {
        report = co_await backend_->importLegacy(legacyFolder(), importKeep_, FileUtil::nowMs(), std::move(isListening));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await comeBack();

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const TSImport::ImportError& e) {
            if (e.oldGatewayRunning())
                toast(tr_.importRunning(), Toast::Kind::error);
            else
                toast(Tr::fmt(tr_.importFailed(), {{"reason", e.what()}}), Toast::Kind::error);
        } catch (...) {
            toast(message(failure), Toast::Kind::error);
        }
        setImporting(false);
        co_return false;
    }

    setImportKeep({});
    setPage(Flow::startPage(snapshot_));
    setVisit(visit_ + 1);
    if (startFailed_) {
        toast(tr_.importNoGateway(), Toast::Kind::error);
        setImporting(false);
        co_return true;
    }
    co_await checkKey(false);
    if (!snapshot_.credential)
        toast(tr_["errors.no-credentials"], Toast::Kind::error);
    else if (snapshot_.credential->access == AcceptedState::rejected)
        toast(tr_["errors.auth"], Toast::Kind::error);
    else
        toast(Tr::fmt(tr_.importDone(), {{"bots", std::to_string(report->bots)},
                                         {"shortcuts", std::to_string(report->usable)}}),
              Toast::Kind::success);
    setImporting(false);
    co_return true;
}

UiTask<void> AppModel::comeBack()
{
    co_await startGateway();
    co_await lookForLegacy();
    co_await refresh();
}

UiTask<bool> AppModel::resetEverything(bool removeKey)
{
    if (resetting_ || importing_)
        co_return false;
    setResetting(true);
    setRemovedKey(std::nullopt);
    co_await backend_->stop();

    std::exception_ptr failure;
    try {
        co_await backend_->reset(removeKey, env_.userHome);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_await backend_->dropAllDownloads();
        co_await backend_->resetCredentialStatus();
        setBuilds({});
        setBuild(std::nullopt);
        setBatch({});
        setDraft(std::nullopt);
        setRenamedNotice(std::nullopt);
        setLibrary(std::nullopt);
        setImportKeep({});
        // The reset removed app.json; the defaults stay in memory until a preference is written.
        setPrefs(AppPrefs());
        if (loginItem_ != LoginItemState::off)
            setLoginItem(false);
        applyAppearance();
        applyAppIcon();
        setTr(loadTr(env_.uiLang ? *env_.uiLang : L10n::preferred(preferredLanguages())));
        backend_->log({{"event", "setup"}, {"action", "reset"}, {"key", removeKey ? "removed" : "kept"}});
    }
    co_await comeBack();

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Reset::ResetError& e) {
            toast(tr_.failed() + ": " + e.what(), Toast::Kind::error);
        } catch (...) {
            toast(message(failure), Toast::Kind::error);
        }
        setResetting(false);
        co_return false;
    }

    co_await firstRunLanguages();
    setPage(Page::account);
    setVisit(visit_ + 1);
    if (startFailed_)
        toast(tr_.gatewayFailed(), Toast::Kind::error);
    else
        toast(tr_.resetDone(), Toast::Kind::success);
    setResetting(false);
    co_return true;
}

} // namespace velmora
