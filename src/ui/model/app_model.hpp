#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include "core/housekeeping/ts_import.hpp"
#include "core/store/home.hpp"
#include "gateway/activity_record.hpp"
#include "gateway/gateway_status.hpp"
#include "ui/app_env.hpp"
#include "ui/app_placement.hpp"
#include "ui/app_prefs.hpp"
#include "ui/flow.hpp"
#include "ui/icon_choice.hpp"
#include "ui/login_items.hpp"
#include "ui/shortcut_file.hpp"
#include "ui/snapshot.hpp"
#include "ui/tr.hpp"
#include "ui/model/bridge.hpp"
#include "ui/model/model_backend.hpp"
#include "ui/model/model_types.hpp"
#include "ui/model/prefs_writer.hpp"
#include "ui/model/ui_task.hpp"

namespace velmora {

class AppModel;
class BdkClient;
class Desktop;

namespace DevSeed {
UiTask<void> run(AppModel& model, Level level);
}
class SystemAppearance;

// The one application model: lives on the Qt main thread for the whole run, owns the gateway
// host (through its backend), and holds the interface's picture of the data folder and the
// gateway. Pages read its properties and call its actions. An observed field tells its
// observers only of a real change, except `tr`, `builds` and `openMainWindow`, which tell of
// every assignment; changes in place (a toast added or removed) always tell.
//
// Every operation runs on the main thread and suspends only where it awaits the host, a worker
// or a timer; between two awaits model code runs uninterrupted, which the ordering rules below
// (the latest refresh wins) rely on.
class AppModel : public QObject {
    Q_OBJECT

public:
    using TimePoint = std::chrono::system_clock::time_point;
    using OptionalStatus = std::optional<GatewayStatus>;
    using ActivityList = std::vector<ActivityRecord>;
    using OptionalLoginItemError = std::optional<LoginItemError::Kind>;
    using ToastList = std::vector<Toast>;
    using OptionalBuild = std::optional<ShortcutBuild>;
    using BuildList = std::vector<ShortcutBuild>;
    using OptionalDraft = std::optional<ShortcutDraft>;
    using OptionalRenamedNotice = std::optional<RenamedBotNotice>;
    using OptionalNames = std::optional<std::vector<std::string>>;
    using BuiltFiles = std::map<std::string, BuiltFile>;
    using OptionalLegacy = std::optional<TSImport::Preview>;
    using IdSet = std::set<std::string>;
    using Action = std::function<void()>;
    using OptionalRelease = std::optional<LatestRelease>;
    using Progress = std::map<Page, StepState>;

    // A bot-service client made for the key in use, with the credential generation under which
    // that key was registered. The client is used on the core thread only.
    struct Bdk {
        std::shared_ptr<BdkClient> client;
        std::int64_t generation = 0;
    };

    // What the model is built with besides the launch options.
    struct Setup {
        using BackendFactory =
            std::function<std::unique_ptr<ModelBackend>(const Home& home, const AppEnv& env, const AppPrefs& prefs)>;
        // Gives the host of a run; empty: the gateway host.
        BackendFactory backend;
        // The folder holding strings/<code>.json; empty: the program's resources.
        std::filesystem::path bundle;
        // The running program (placement, login item); empty: AppPlacements::runningBundle().
        std::filesystem::path program;
        // The Shortcuts app and the file manager; empty: this system's (LinuxDesktop).
        std::shared_ptr<Desktop> desktop;
        // The system's preferred languages, best first; none: the locale's.
        std::optional<std::vector<std::string>> preferredLanguages;
        // The local host name; blocking, called on a worker. Empty: ShortcutMaker::localHostName.
        std::function<std::string()> hostName;
        // The desktop's light or dark mode, watched; empty: the desktop portal's setting.
        std::function<std::unique_ptr<SystemAppearance>()> appearance;
        // Brings the application's visible windows to the front; empty: Qt's windows.
        Action activate;
        // Opens a web page in the user's browser; empty: the desktop's opener.
        std::function<void(const std::string& url)> openUrl;
    };

    // Fails with the data folder's error (refused inside a git work tree, cannot be created);
    // nothing is started then.
    explicit AppModel(AppEnv env, Setup setup = {});
    ~AppModel() override;

    static constexpr std::int64_t refreshEveryMs = 1500;
    static constexpr std::int64_t activityLimit = 200;
    static constexpr auto hostNameEvery = std::chrono::seconds(30);
    static constexpr auto libraryEvery = std::chrono::seconds(2);
    static constexpr std::int64_t shutdownStepMs = 20;
    static constexpr std::size_t maxToasts = 3;
    static constexpr std::int64_t bdkCallMs = 10000;
    static constexpr std::int64_t coldSyncPages = 500;
    static constexpr std::int64_t coldSyncMs = 120000;
    static constexpr std::int64_t usageTickEveryMs = 21600000;

    Q_PROPERTY(Snapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(OptionalStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool startFailed READ startFailed NOTIFY startFailedChanged)
    Q_PROPERTY(ActivityList activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(AppPrefs prefs READ prefs NOTIFY prefsChanged)
    Q_PROPERTY(Tr tr READ tr NOTIFY trChanged)
    Q_PROPERTY(LoginItemState loginItem READ loginItem NOTIFY loginItemChanged)
    Q_PROPERTY(OptionalLoginItemError loginItemError READ loginItemError NOTIFY loginItemErrorChanged)
    Q_PROPERTY(ToastList toasts READ toasts NOTIFY toastsChanged)
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    Q_PROPERTY(OptionalBuild build READ build NOTIFY buildChanged)
    Q_PROPERTY(BuildList batch READ batch NOTIFY batchChanged)
    Q_PROPERTY(bool replacing READ replacing NOTIFY replacingChanged)
    Q_PROPERTY(OptionalDraft draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(OptionalRenamedNotice renamedNotice READ renamedNotice NOTIFY renamedNoticeChanged)
    Q_PROPERTY(OptionalNames library READ library NOTIFY libraryChanged)
    Q_PROPERTY(TimePoint libraryAt READ libraryAt NOTIFY libraryAtChanged)
    Q_PROPERTY(BuiltFiles builds READ builds NOTIFY buildsChanged)
    Q_PROPERTY(TaskHandle poll READ poll NOTIFY pollChanged)
    Q_PROPERTY(TaskHandle usageTicker READ usageTicker NOTIFY usageTickerChanged)
    Q_PROPERTY(TaskHandle launchCheck READ launchCheck NOTIFY launchCheckChanged)
    Q_PROPERTY(std::string hostName READ hostName NOTIFY hostNameChanged)
    Q_PROPERTY(TimePoint hostNameAt READ hostNameAt NOTIFY hostNameAtChanged)
    Q_PROPERTY(std::int64_t refreshes READ refreshes NOTIFY refreshesChanged)
    Q_PROPERTY(std::int64_t visit READ visit NOTIFY visitChanged)
    Q_PROPERTY(OptionalLegacy legacy READ legacy NOTIFY legacyChanged)
    Q_PROPERTY(IdSet importKeep READ importKeep NOTIFY importKeepChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(bool resetting READ resetting NOTIFY resettingChanged)
    Q_PROPERTY(Action openMainWindow READ openMainWindow NOTIFY openMainWindowChanged)
    Q_PROPERTY(bool canUndoRemoveKey READ canUndoRemoveKey NOTIFY canUndoRemoveKeyChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(bool darkAppearance READ darkAppearance NOTIFY darkAppearanceChanged)
    Q_PROPERTY(AppIcon appIcon READ appIcon NOTIFY appIconChanged)
    Q_PROPERTY(OptionalRelease update READ update NOTIFY updateChanged)
    // Derived from the snapshot (asksUsage also from the status); each tells of a change of its value.
    Q_PROPERTY(Progress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool setUp READ setUp NOTIFY setUpChanged)
    Q_PROPERTY(Page makeShortcutPage READ makeShortcutPage NOTIFY makeShortcutPageChanged)
    Q_PROPERTY(bool asksUsage READ asksUsage NOTIFY asksUsageChanged)

    // Fixed fields.
    const AppEnv& env() const { return env_; }
    const Home& home() const { return home_; }
    ModelBackend& host() { return *backend_; }
    LoginItems& loginItems() { return *loginItems_; }
    AppPlacement placement() const { return placement_; }
    // Shortcuts can be signed here: by the developer signer, or the system's signing tool is
    // installed. Without either, every Shortcut is made unsigned.
    bool canSign() const { return canSign_; }
    // The Shortcuts app exists on this desktop; without it nothing can be added on this computer.
    bool hasShortcutsApp() const;

    // Observed fields.
    const Snapshot& snapshot() const { return snapshot_; }
    bool loaded() const { return loaded_; }
    const OptionalStatus& status() const { return status_; }
    bool startFailed() const { return startFailed_; }
    const ActivityList& activity() const { return activity_; }
    const AppPrefs& prefs() const { return prefs_; }
    const Tr& tr() const { return tr_; }
    const LoginItemState& loginItem() const { return loginItem_; }
    const OptionalLoginItemError& loginItemError() const { return loginItemError_; }
    const ToastList& toasts() const { return toasts_; }
    Page page() const { return page_; }
    const OptionalBuild& build() const { return build_; }
    const BuildList& batch() const { return batch_; }
    bool replacing() const { return replacing_; }
    const OptionalDraft& draft() const { return draft_; }
    const OptionalRenamedNotice& renamedNotice() const { return renamedNotice_; }
    const OptionalNames& library() const { return library_; }
    const TimePoint& libraryAt() const { return libraryAt_; }
    const BuiltFiles& builds() const { return builds_; }
    const TaskHandle& poll() const { return poll_; }
    const TaskHandle& usageTicker() const { return usageTicker_; }
    const TaskHandle& launchCheck() const { return launchCheck_; }
    const std::string& hostName() const { return hostName_; }
    const TimePoint& hostNameAt() const { return hostNameAt_; }
    std::int64_t refreshes() const { return refreshes_; }
    std::int64_t visit() const { return visit_; }
    const OptionalLegacy& legacy() const { return legacy_; }
    const IdSet& importKeep() const { return importKeep_; }
    bool importing() const { return importing_; }
    bool resetting() const { return resetting_; }
    const Action& openMainWindow() const { return openMainWindow_; }
    const std::optional<std::string>& removedKey() const { return removedKey_; }
    bool canUndoRemoveKey() const { return removedKey_.has_value(); }
    // The program's version, "0.0.0" when the build names none.
    static QString appVersion();
    // The window's light or dark look and the icon's drawing style, which the window shell and
    // the tray icon show (applyAppearance, applyAppIcon).
    bool darkAppearance() const { return darkAppearance_; }
    AppIcon appIcon() const { return appIcon_; }
    // A newer release found by the last release check.
    const OptionalRelease& update() const { return update_; }

    // The setup rules applied to the current snapshot.
    Progress progress() const { return Flow::progress(snapshot_); }
    bool setUp() const { return Flow::isSetUp(snapshot_); }
    // Where a request to make a Shortcut leads.
    Page makeShortcutPage() const { return Flow::landing(Page::shortcut, snapshot_); }
    // Whether to ask about usage pings: set up, the gateway running, not answered, not forced off.
    bool asksUsage() const;

    // Assignments: each tells its observers as the class comment says.
    void setSnapshot(Snapshot value);
    void setLoaded(bool value);
    void setStatus(OptionalStatus value);
    void setStartFailed(bool value);
    void setActivity(ActivityList value);
    void setPrefs(AppPrefs value);
    void setTr(Tr value);
    void setLoginItem(LoginItemState value);
    void setLoginItemError(OptionalLoginItemError value);
    void setToasts(ToastList value);
    void setPage(Page value);
    void setBuild(OptionalBuild value);
    void setBatch(BuildList value);
    void setReplacing(bool value);
    void setDraft(OptionalDraft value);
    void setRenamedNotice(OptionalRenamedNotice value);
    void setLibrary(OptionalNames value);
    void setLibraryAt(TimePoint value);
    void setBuilds(BuiltFiles value);
    void setPoll(TaskHandle value);
    void setUsageTicker(TaskHandle value);
    void setLaunchCheck(TaskHandle value);
    void setHostName(std::string value);
    void setHostNameAt(TimePoint value);
    void setRefreshes(std::int64_t value);
    void setVisit(std::int64_t value);
    void setLegacy(OptionalLegacy value);
    void setImportKeep(IdSet value);
    void setImporting(bool value);
    void setResetting(bool value);
    void setOpenMainWindow(Action value);
    void setRemovedKey(std::optional<std::string> value);
    void setDarkAppearance(bool value);
    void setAppIcon(AppIcon value);
    void setUpdate(OptionalRelease value);

    // Construction, start and shutdown.
    // The launch sequence: gateway, first refresh, language and start page, then the refresh loop.
    UiTask<void> launch();
    // Stops the refresh loop and the usage ticker, lets an import or reset finish and the
    // preferences reach the disk, stops the gateway.
    UiTask<void> shutdown();
    // Returns once every preference change so far is on disk (or its write has failed); app.json
    // is written on a worker.
    UiTask<void> prefsWritten();
    // Starts the gateway and records the outcome; never fails.
    UiTask<void> startGateway();
    // Sets `legacy` from the earlier version's folder (read on a worker); never fails.
    UiTask<void> lookForLegacy();
    // The interface strings of a language; a language without a table shows keys.
    Tr loadTr(Lang lang) const;
    // The interface language stored in the gateway settings; fails when config.json cannot be read.
    UiTask<std::optional<Lang>> uiLangSetting();

    // Refreshing.
    // Reads every store and the gateway's status and republishes what changed; never fails.
    UiTask<void> refresh();
    // Lists the user's Shortcuts while the Mac install page shows a build, at most every 2 s.
    UiTask<void> readLibrary();
    // The Shortcut file already built for a token; none on any failure.
    UiTask<std::optional<ShortcutFile::Found>> diskFile(std::string id);
    // The interface strings of the phone's language.
    const Tr& phoneTr();

    // Shortcut making (app_model_make.cpp). profile, preview and builtFile report a failure by
    // throwing; the other actions never throw: each shows one notice and gives its failure value.
    // What a Shortcut would be made of: its bots in the order asked, its spoken-name profile, the
    // gateway address it calls (the base address) and that address's "host[:port]".
    struct ShortcutPlan {
        std::vector<Bot> bots;
        ShortcutProfile profile;
        std::string baseUrl;
        std::string host;
    };
    // Throws AppError "not-found", "entry-none" or "gateway-url", ProfileError or a store's error.
    UiTask<ShortcutPlan> profile(ShortcutInput input);
    UiTask<ShortcutPreview> preview(ShortcutInput input);
    // Stores the consent to sign Shortcuts with the system's tool; whether it is given now.
    UiTask<bool> giveSigningConsent();
    // The Shortcut made (and kept as `build`), none on a failure.
    UiTask<OptionalBuild> makeShortcut(ShortcutInput input, bool sign);
    UiTask<OptionalBuild> signAndMake(ShortcutInput input);
    // Remakes for the current Siri language the Shortcuts the language suggestion lists (only
    // those of `ids` when given); stops when the Siri language changes meanwhile.
    UiTask<BuildList> makeReplacements(std::optional<std::vector<std::string>> ids, bool consent);
    UiTask<bool> setTokenBots(std::string id, std::vector<std::string> keys);
    // The file of a made Shortcut: this run's build, else the file on disk of a token that is
    // pending and was never used. Throws AppError "gone".
    UiTask<BuiltFile> builtFile(std::string id);

    // Delivery and navigation (app_model_deliver.cpp). Nothing here throws.
    // Every page change of the main window; a setup step not open yet lands on the first one not done.
    void go(Page page);
    void setInstallTarget(InstallTarget target);
    // Shows an issued Shortcut on the install page, remade first when built for another address.
    UiTask<void> install(TokenView token);
    // A new Shortcut with the settings of an issued one; none for a retired or unknown token.
    UiTask<OptionalBuild> makeCopy(std::string id, bool consent, bool replacing, bool otherAccount);
    // The install page's view of a Shortcut made earlier; makes nothing.
    UiTask<ShortcutBuild> buildView(TokenView token);
    // The Shortcuts app's actions; where it does not exist, each shows the plain "failed".
    UiTask<void> addOnMac(std::string id);
    UiTask<void> tryOnMac(std::string name);
    UiTask<void> showInShortcuts(std::string name);
    UiTask<void> openShortcuts();
    // Shows the Shortcut's file in the file manager.
    UiTask<void> reveal(std::string id);
    // A one-time download link of the Shortcut's file for a phone.
    UiTask<std::optional<DownloadLink>> link(std::string id);
    UiTask<void> clearActivity();

private:
    // Shortcut making and delivery.
    UiTask<ShortcutBuild> makeSteps(ShortcutInput input, bool askedToSign);
    UiTask<void> addSteps(std::string id);
    UiTask<void> revealSteps(std::string id);
    UiTask<DownloadLink> linkSteps(std::string id);
    UiTask<void> clearSteps();
    // Runs a call of the Shortcuts app on a worker; false, after the error notice, when it failed.
    UiTask<bool> useShortcutsApp(std::function<void(Desktop&)> call);
    // A made Shortcut as the install page shows it, named `name`, for the gateway at `host`.
    static ShortcutBuild describe(const ShortcutProfile& profile, std::string tokenId, std::string name,
                                  bool isSigned, std::string host, bool conversation);

    std::shared_ptr<Desktop> desktop_;

    // The seeding drives the model's own actions, and its settings write.
    friend UiTask<void> DevSeed::run(AppModel& model, DevSeed::Level level);

public:
    // Notices.
    void toast(std::string_view text, Toast::Kind kind);
    std::string message(const std::exception_ptr& error) const;
    // Runs `work`; shows `done` on success and the error's text on failure; the value or none.
    template <class T>
    UiTask<std::optional<T>> run(std::optional<std::string> done, std::function<UiTask<T>()> work);
    UiTask<bool> run(std::optional<std::string> done, std::function<UiTask<void>()> work);

    // Settings, appearance and the window (app_model_settings.cpp). An absent argument of
    // setLanguages leaves that setting as it is.
    UiTask<void> setLanguages(std::optional<std::string> siriLang, std::optional<Lang> phoneLang,
                              std::optional<Lang> uiLang, std::optional<bool> appleSigning, bool announce);
    void dismissLanguageSuggestion();
    void markLanguageSeen();
    UiTask<void> firstRunLanguages();
    UiTask<void> setKeepAwake(bool on);
    void setShowMenuBar(bool on);
    std::string windowNote() const;
    // A click on the app's launcher while no window is open: opens and raises the main window.
    void reopen();
    // The main window was opened.
    void showInDock();
    void setAppearance(Appearance value);
    void applyAppearance();
    void setAppIcon(IconChoice choice);
    void applyAppIcon();
    // The start-at-login switch; a refusal is kept in loginItemError.
    void setLoginItem(bool on);
    void openLoginItemsSettings();
    void finishMacHints();

    // The API key (app_model_key.cpp).
    // The command-line tool installed with the app: <prefix>/libexec/velmora/velmora.
    std::string cliPath() const;
    // 8 to 512 printable ASCII characters ("!" to "~").
    static bool isPlausibleKey(std::string_view key);
    UiTask<bool> saveKey(std::string key);
    UiTask<void> removeKey();
    UiTask<bool> undoRemoveKey();
    // Proves the key in use with one history read of the first bot's session; never fails.
    UiTask<void> checkKey(bool onlyIfUnchecked = false);
    UiTask<void> checkKeyIfUnchecked();
    // A new client for the key in use; fails with "no-credentials" when there is none.
    UiTask<Bdk> client();

    // Bots and tokens (app_model_bots.cpp). The actions never fail: each shows one notice and
    // refreshes; the Boolean ones tell whether the work succeeded.
    // The name trimmed; fails with "name" when empty or over 60 characters.
    static std::string cleanName(std::string_view name);
    // A bot key from the name, else "bot-" and the session id; see the rules in the definition.
    static std::string deriveKey(std::string_view name, std::string_view sessionId, const std::set<std::string>& taken);
    UiTask<void> syncAndAdd(Bot bot, Bdk bdk);
    UiTask<bool> addByName(std::string name, std::string confirm, bool strict);
    UiTask<bool> addBySession(std::string sessionId, std::string name, bool strict);
    UiTask<bool> createBot(std::string name);
    UiTask<bool> renameBot(std::string key, std::string name);
    UiTask<void> setStrict(std::string key, bool on);
    UiTask<void> removeBot(std::string key);
    UiTask<void> revoke(std::string tokenId);

    // Import of the earlier version's folder, and the reset (app_model_import.cpp).
    std::filesystem::path legacyFolder() const;
    std::string legacyFolderName() const;
    bool canImport() const;
    bool offersImport() const;
    void dismissImport();
    void reviewImport();
    UiTask<bool> importLegacy();
    UiTask<bool> resetEverything(bool removeKey);

    // Usage pings, release checks and news (app_model_usage.cpp).
    UiTask<void> usageTick();
    UiTask<void> setUsageCounts(bool on);
    UiTask<void> setUpdateCheck(bool on);
    UiTask<bool> subscribe(std::string email);
    // The release URL the interface may offer and open: https on the maker's own site only.
    static bool isOpenableRelease(const LatestRelease& release);
    // Opens the newer release's page in the browser; false (nothing opened) without an https one.
    bool openUpdate();
    // Opens a web page (http or https) in the user's browser through the setup's opener; anything
    // else is refused with false, so outside text can never start a program or open a file.
    bool openUrl(const std::string& url);

    // The program's resources folder: beside the program (share/velmora), else the build tree's.
    static std::filesystem::path defaultBundle();
    // The gateway host of the data folder, with the options the launch options and preferences give.
    static Setup::BackendFactory defaultBackend();

signals:
    void snapshotChanged();
    void loadedChanged();
    void statusChanged();
    void startFailedChanged();
    void activityChanged();
    void prefsChanged();
    void trChanged();
    void loginItemChanged();
    void loginItemErrorChanged();
    void toastsChanged();
    void pageChanged();
    void buildChanged();
    void batchChanged();
    void replacingChanged();
    void draftChanged();
    void renamedNoticeChanged();
    void libraryChanged();
    void libraryAtChanged();
    void buildsChanged();
    void pollChanged();
    void usageTickerChanged();
    void launchCheckChanged();
    void hostNameChanged();
    void hostNameAtChanged();
    void refreshesChanged();
    void visitChanged();
    void legacyChanged();
    void importKeepChanged();
    void importingChanged();
    void resettingChanged();
    void openMainWindowChanged();
    void removedKeyChanged();
    void canUndoRemoveKeyChanged();
    void darkAppearanceChanged();
    void appIconChanged();
    void updateChanged();
    void progressChanged();
    void setUpChanged();
    void makeShortcutPageChanged();
    void asksUsageChanged();

private:
    template <class T, class Signal>
    void assign(T& field, T value, Signal signal)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit(this->*signal)();
    }
    UiTask<bool> fileExists(std::filesystem::path file);
    UiTask<bool> hasFile(const TokenInfo& info);
    void publish(Snapshot snapshot, GatewayStatus status, ActivityList activity, LoginItemState loginItem);
    void removeToast(const QUuid& id);
    static Snapshot emptySnapshot();
    // The derived properties' values, to tell their observers what a change of snapshot or status changed.
    struct Derived {
        Progress progress;
        bool setUp = false;
        Page makeShortcutPage = Page::shortcut;
        bool asksUsage = false;
    };
    Derived derived() const;
    void tellDerived(const Derived& before);
    static TaskHandle startRefreshLoop(AppModel* model);
    static TaskHandle startUsageTicker(AppModel* model);
    static TaskHandle startKeyCheck(AppModel* model);
    // Sets the preferences and has app.json written on a worker (PrefsWriter).
    void savePrefs(AppPrefs value);
    // Reads every language's string table on a worker, for loadTr to find in memory.
    UiTask<void> loadTables();
    StringTable tableOf(Lang lang) const;
    // One preference changed, then all saved.
    template <class T, class V>
    void savePref(T AppPrefs::*field, V&& value)
    {
        auto prefs = prefs_;
        prefs.*field = std::forward<V>(value);
        savePrefs(std::move(prefs));
    }
    // After an import or a reset, whether it failed or not: the gateway again, `legacy` and a
    // refresh; never fails.
    UiTask<void> comeBack();
    // A partial update of the gateway settings; a failure is shown as an error notice.
    UiTask<bool> writeSettings(SettingsPatch patch);
    std::vector<std::string> preferredLanguages() const;
    bool effectivelyDark();
    SystemAppearance& appearanceWatch();
    void forget(const std::vector<std::string>& tokenIds);
    UiTask<FoundSession> lookUp(const Bdk& bdk, std::string name);
    UiTask<std::vector<Bot>> reloadedBots();
    UiTask<Bot> newBot(std::string name, std::string sessionId, bool strict);

    // Fixed.
    AppEnv env_;
    Setup setup_;
    Home home_;
    std::unique_ptr<ModelBackend> backend_;
    AppPlacement placement_ = AppPlacement::elsewhere;
    bool canSign_ = false;
    std::shared_ptr<LoginItems> loginItems_;  // shared with the worker that reads its state

    // Observed.
    Snapshot snapshot_ = emptySnapshot();
    bool loaded_{};
    OptionalStatus status_{};
    bool startFailed_{};
    ActivityList activity_{};
    AppPrefs prefs_{};
    Tr tr_{};
    LoginItemState loginItem_ = LoginItemState::off;
    OptionalLoginItemError loginItemError_{};
    ToastList toasts_{};
    Page page_ = Page::account;
    OptionalBuild build_{};
    BuildList batch_{};
    bool replacing_{};
    OptionalDraft draft_{};
    OptionalRenamedNotice renamedNotice_{};
    OptionalNames library_{};
    TimePoint libraryAt_ = TimePoint::min();
    BuiltFiles builds_{};
    TaskHandle poll_{};
    TaskHandle usageTicker_{};
    TaskHandle launchCheck_{};
    std::string hostName_{};
    TimePoint hostNameAt_ = TimePoint::min();
    std::int64_t refreshes_{};
    std::int64_t visit_{};
    OptionalLegacy legacy_{};
    IdSet importKeep_{};
    bool importing_{};
    bool resetting_{};
    Action openMainWindow_{};
    std::optional<std::string> removedKey_;

    bool darkAppearance_{};
    AppIcon appIcon_ = AppIcon::white;
    OptionalRelease update_{};

    // Private.
    std::optional<Tr> phoneTrCache_;
    std::shared_ptr<PrefsWriter> prefsWriter_;
    std::shared_ptr<const std::map<Lang, StringTable>> tables_;
    std::unique_ptr<SystemAppearance> appearanceWatch_;
};

template <class T>
UiTask<std::optional<T>> AppModel::run(std::optional<std::string> done, std::function<UiTask<T>()> work)
{
    std::exception_ptr failure;
    try {
        T value = co_await work();
        if (done)
            toast(*done, Toast::Kind::success);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    toast(message(failure), Toast::Kind::error);
    co_return std::nullopt;
}

} // namespace velmora
