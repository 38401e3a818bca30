/*
 * Builds the application model, runs its launch and shutdown, and holds the setters through which
 * its fields tell their observers. The constructor prepares the data folder, preferences, backend
 * and strings but leaves the gateway stopped; launch then starts it, does the first refresh, picks
 * the page and leaves the background tasks running. Most setters go through assign, while those
 * for the snapshot and the status also compare the derived values before and after. Await shutdown
 * before destroying the model, because the destructor drops the tasks and waits for the
 * preferences writer but does not itself ask the backend to stop.
 */
#include "ui/model/app_model.hpp"

#include <cstdio>
#include <system_error>
#include <utility>

#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include "core/shortcut/shortcut_maker.hpp"
#include "core/shortcut/signer.hpp"
#include "ui/desktop.hpp"
#include "ui/error_text.hpp"
#include "ui/l10n.hpp"
#include "ui/model/dev_seeding.hpp"
#include "ui/model/host_backend.hpp"
#include "ui/model/system_appearance.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// The names come in the user's order of preference, which L10n::preferred relies on.
std::vector<std::string> systemLanguages()
{
    std::vector<std::string> out;
    for (const auto& name : QLocale::system().uiLanguages())
        out.push_back(name.toStdString());
    return out;
}

} // namespace

// home_ is built from the member env_, since the parameter has been moved from by then. This needs
// env_ to stay declared before home_ in the class.
AppModel::AppModel(AppEnv env, Setup setup)
    : env_(std::move(env)), setup_(std::move(setup)), home_(env_.home, false)
{
    home_.prepare();
    prefsWriter_ = std::make_shared<PrefsWriter>(home_);

    AppPrefs prefs = AppPrefs::load(home_);
    // Launch options override the stored preferences in memory; nothing is written here.
    if (env_.appearance)
        prefs.appearance = *env_.appearance;
    if (env_.appIcon)
        prefs.icon = *env_.appIcon;
    prefs_ = std::move(prefs);

    if (!setup_.backend)
        setup_.backend = defaultBackend();
    // The factory gets the preferences with the overrides already in them, so it must run after
    // prefs_ is set.
    backend_ = setup_.backend(home_, env_, prefs_);

    if (setup_.program.empty())
        setup_.program = AppPlacements::runningBundle();
    placement_ = env_.placement ? *env_.placement : AppPlacements::of(setup_.program, Home::userHome());
    canSign_ = bool(env_.sign) || Signer::available();
    if (env_.fakeLoginItem) {
        auto fake = std::make_unique<FakeLoginItems>();
        // The substitute refuses to switch on exactly when the placement, real or given by a
        // launch option, is translocated.
        fake->translocated = placement_ == AppPlacement::translocated;
        loginItems_ = std::move(fake);
    } else {
        loginItems_ = std::make_unique<SystemLoginItems>(setup_.program);
    }

    if (setup_.bundle.empty())
        setup_.bundle = defaultBundle();
    if (!setup_.hostName)
        setup_.hostName = [] { return ShortcutMaker::localHostName(); };
    desktop_ = setup_.desktop ? setup_.desktop : std::make_shared<LinuxDesktop>();
    tr_ = Tr{Lang::en, {}, {}};
    // tables_ is still null here, so this reads the string files directly on the calling thread.
    tr_ = loadTr(env_.uiLang ? *env_.uiLang : L10n::preferred(preferredLanguages()));
}

std::vector<std::string> AppModel::preferredLanguages() const
{
    return setup_.preferredLanguages ? *setup_.preferredLanguages : systemLanguages();
}

AppModel::~AppModel()
{
    // The tasks go before the host they may be waiting for.
    poll_ = {};
    usageTicker_ = {};
    launchCheck_ = {};
    // Without a shutdown a write may still be under way (at once after one, it is done).
    prefsWriter_->waitIdle();
}

AppModel::Setup::BackendFactory AppModel::defaultBackend()
{
    return [](const Home& home, const AppEnv& env, const AppPrefs& prefs) -> std::unique_ptr<ModelBackend> {
        return std::make_unique<HostBackend>(home, env, prefs);
    };
}

Snapshot AppModel::emptySnapshot()
{
    // Stands in as the model's snapshot until the first refresh replaces it, so pages have an
    // address to show from the start.
    Snapshot s;
    s.gatewayURL = Snapshot::gatewayAddress("computer", 8787);
    return s;
}

QString AppModel::appVersion()
{
#ifdef VELMORA_VERSION
    return QStringLiteral(VELMORA_VERSION);
#else
    return QStringLiteral("0.0.0");
#endif
}

fs::path AppModel::defaultBundle()
{
    std::error_code ec;
    const auto program = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    // A program at <prefix>/bin/name gives <prefix>/share/velmora. If the link cannot be read,
    // this candidate is left out.
    if (!ec)
        candidates.push_back(program.parent_path().parent_path() / "share" / "velmora");
#ifdef VELMORA_BUILD_RESOURCES
    candidates.emplace_back(VELMORA_BUILD_RESOURCES);
#endif
    for (const auto& dir : candidates)
        if (fs::is_directory(dir / "strings", ec))
            return dir;
    // With no strings folder anywhere the first candidate is still returned. Its tables then come
    // out empty and the interface shows keys.
    return candidates.empty() ? fs::path() : candidates.front();
}

StringTable AppModel::tableOf(Lang lang) const
{
    // at throws for a language that is not in the map, so loadTables must store an entry for each
    // one, even if its table is empty.
    if (tables_)
        return tables_->at(lang);
    return L10n::table(lang, setup_.bundle);  // before the launch has read them all: construction
}

Tr AppModel::loadTr(Lang lang) const
{
    auto table = tableOf(lang);
    // An empty table gets no English fallback either, so the interface shows keys and not a silent
    // switch to English.
    if (table.empty())
        return Tr{lang, {}, {}};
    return Tr{lang, std::move(table), lang == Lang::en ? StringTable() : tableOf(Lang::en)};
}

UiTask<void> AppModel::loadTables()
{
    // The worker gets its own copy of the path and touches no member. The finished map is assigned
    // after the await, back on the main thread, and is const from then on.
    tables_ = co_await onWorker(this, [bundle = setup_.bundle] {
        auto all = std::make_shared<std::map<Lang, StringTable>>();
        for (const Lang lang : allLangs)
            (*all)[lang] = L10n::table(lang, bundle);
        return std::shared_ptr<const std::map<Lang, StringTable>>(std::move(all));
    });
}

UiTask<void> AppModel::startGateway()
{
    // The failure is kept as text because the steps after the try block run either way: a gateway
    // that did not start still gets the keep-awake setting, and its status is still read.
    std::optional<std::string> failure;
    try {
        co_await backend_->start();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    setStartFailed(failure.has_value());
    if (failure && env_.dev)
        std::fprintf(stderr, "Velmora: the gateway did not start: %s\n", failure->c_str());
    co_await backend_->setKeepAwake(prefs_.keepAwake);
    setStatus(co_await backend_->status());
}

UiTask<void> AppModel::lookForLegacy()
{
    const auto folder = TSImport::defaultSource(env_.userHome);
    OptionalLegacy preview;
    std::optional<std::string> refused;
    try {
        preview = co_await onWorker(this, [folder]() -> OptionalLegacy {
            // No earlier folder is the usual case; any other refusal is worth a log line, since the
            // import card then never shows.
            std::error_code ec;
            // symlink_status does not follow links, so a dangling link counts as present and goes
            // on to preview. If the status cannot be read, the folder counts as absent.
            if (!fs::exists(fs::symlink_status(folder, ec)))
                return std::nullopt;
            return TSImport::preview(folder);
        });
    } catch (const std::exception& e) {
        refused = e.what();
    } catch (...) {
    }
    if (refused)
        backend_->log({{"event", "setup"}, {"action", "import-refused"}, {"reason", *refused}});
    // A folder whose preview is marked as moved is treated as if there were none.
    if (preview && preview->moved)
        preview.reset();
    setLegacy(std::move(preview));
}

UiTask<std::optional<Lang>> AppModel::uiLangSetting()
{
    co_await backend_->refreshConfig();
    const auto settings = co_await backend_->settings();
    co_return settings.uiLang ? langFromCode(*settings.uiLang) : std::nullopt;
}

// The order matters. The tables come first so that later loadTr calls find them in memory, and
// seeding runs between the gateway's start and the first refresh so that this refresh already sees
// the seeded data. The start page is worked out from the snapshot and therefore has to follow the
// refresh.
UiTask<void> AppModel::launch()
{
    co_await loadTables();
    co_await lookForLegacy();
    co_await startGateway();
    if (env_.seed != DevSeed::Level::none)
        co_await DevSeed::run(*this, env_.seed);
    co_await refresh();
    // A language given as a launch option wins, and the stored setting is then not even read.
    if (!env_.uiLang) {
        try {
            if (const auto lang = co_await uiLangSetting())
                setTr(loadTr(*lang));
        } catch (...) {
            // An unreadable setting leaves the language of the construction.
        }
    }
    if (env_.installTarget) {
        auto prefs = prefs_;
        prefs.installTarget = env_.installTarget;
        // setPrefs changes only the memory; savePrefs is the one that also has the file written.
        setPrefs(std::move(prefs));
    }
    co_await firstRunLanguages();
    // This value asks for the Shortcut page with an entry draft already filled in. The draft is
    // set first, so the page finds it when it appears.
    if (env_.page == "shortcut-entry") {
        setDraft(ShortcutDraft{.bot = std::nullopt, .replaces = std::nullopt, .entry = true, .siriLang = std::nullopt,
                               .conversation = false});
        setPage(Page::shortcut);
    } else if (const auto page = env_.page ? pageFrom(*env_.page) : std::nullopt) {
        // setPage skips the check that go makes, so a launch option can show a setup step that is
        // not open yet. A name pageFrom does not know leads to the start page.
        setPage(*page);
    } else {
        setPage(Flow::startPage(snapshot_));
    }
    // Set once the language and page are settled, so an observer of loaded does not see them
    // change under it during the launch.
    setLoaded(true);
    applyAppearance();
    setLaunchCheck(startKeyCheck(this));
    if (env_.dev && env_.clickImport)
        co_await importLegacy();
    usageTicker_.cancel();
    setUsageTicker(startUsageTicker(this));
    // The earlier loop is cancelled before its handle is replaced, so that a repeated launch does
    // not leave two loops refreshing.
    poll_.cancel();
    setPoll(startRefreshLoop(this));
}

TaskHandle AppModel::startRefreshLoop(AppModel* model)
{
    CancelToken token;
    // The lambda captures nothing and takes its data as parameters, because parameters are copied
    // into the coroutine's frame while captures would die with the temporary lambda at the first
    // suspension.
    auto loop = [](QPointer<AppModel> weak, CancelToken token) -> UiTask<void> {
        while (!token.cancelled()) {
            co_await uiSleep(refreshEveryMs, token);
            // The model may have been destroyed during the sleep, and the QPointer is null then.
            if (!weak)
                co_return;
            // The next sleep starts only when this refresh is done, so the loop's own refreshes
            // never overlap, however slow one is.
            co_await weak->refresh();
        }
    }(QPointer<AppModel>(model), token);
    return TaskHandle(std::move(loop), token);
}

UiTask<void> AppModel::shutdown()
{
    poll_.cancel();
    usageTicker_.cancel();
    // An import or reset under way may still need the backend, so it is waited for before the
    // stop, looking again every 20 ms.
    while (importing_ || resetting_)
        co_await uiSleep(shutdownStepMs);
    co_await prefsWritten();
    co_await backend_->stop();
}

void AppModel::toast(std::string_view text, Toast::Kind kind)
{
    Toast notice{QUuid::createUuid(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), kind};
    // A repeated notice replaces the earlier one and moves to the end with a new id and a full
    // lifetime. The old timer then looks for an id that is gone and changes nothing.
    std::erase_if(toasts_, [&](const Toast& t) { return t.text == notice.text && t.kind == kind; });
    emit toastsChanged();
    toasts_.push_back(notice);
    emit toastsChanged();
    if (toasts_.size() > maxToasts) {
        // With four notices and a limit of three, end minus 3 is the second one, so just the
        // oldest goes.
        toasts_.erase(toasts_.begin(), toasts_.end() - maxToasts);
        emit toastsChanged();
    }
    // The timer's context is the model: a notice pending when the model goes never keeps it alive.
    QTimer::singleShot(static_cast<int>(Toast::lifetimeMs(notice.text, kind)), this,
                       [this, id = notice.id] { removeToast(id); });
}

void AppModel::removeToast(const QUuid& id)
{
    if (std::erase_if(toasts_, [&](const Toast& t) { return t.id == id; }) > 0)
        emit toastsChanged();
}

std::string AppModel::message(const std::exception_ptr& error) const
{
    return ErrorText::message(tr_, error);
}

// A failure of the work becomes an error notice and false. The callable is taken by value so that
// it lives in this coroutine's frame while its task runs, which a lambda coroutine with captures
// depends on.
UiTask<bool> AppModel::run(std::optional<std::string> done, std::function<UiTask<void>()> work)
{
    std::exception_ptr failure;
    try {
        co_await work();
        if (done)
            toast(*done, Toast::Kind::success);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    toast(message(failure), Toast::Kind::error);
    co_return false;
}

void AppModel::setSnapshot(Snapshot value)
{
    if (snapshot_ == value)
        return;
    // The derived values have to be taken before the assignment, since they are computed from the
    // fields and the old ones cannot be recovered afterwards.
    const Derived before = derived();
    assign(snapshot_, std::move(value), &AppModel::snapshotChanged);
    tellDerived(before);
}

void AppModel::setLoaded(bool value)
{
    assign(loaded_, std::move(value), &AppModel::loadedChanged);
}

void AppModel::setStatus(OptionalStatus value)
{
    if (status_ == value)
        return;
    const Derived before = derived();
    assign(status_, std::move(value), &AppModel::statusChanged);
    tellDerived(before);
}

bool AppModel::asksUsage() const
{
    // A status not yet known counts as a gateway that is not running.
    return Flow::asksUsage(snapshot_, status_ && status_->running, backend_->usageForcedOff());
}

AppModel::Derived AppModel::derived() const
{
    // The values are matched to the fields of Derived by position, so both must keep the same
    // order.
    return Derived{progress(), setUp(), makeShortcutPage(), asksUsage()};
}

// Call this after the field has changed: it computes each value anew and signals only those that
// differ from the earlier set.
void AppModel::tellDerived(const Derived& before)
{
    if (progress() != before.progress)
        emit progressChanged();
    if (setUp() != before.setUp)
        emit setUpChanged();
    if (makeShortcutPage() != before.makeShortcutPage)
        emit makeShortcutPageChanged();
    if (asksUsage() != before.asksUsage)
        emit asksUsageChanged();
}

void AppModel::setStartFailed(bool value)
{
    assign(startFailed_, std::move(value), &AppModel::startFailedChanged);
}

void AppModel::setActivity(ActivityList value)
{
    assign(activity_, std::move(value), &AppModel::activityChanged);
}

void AppModel::setPrefs(AppPrefs value)
{
    assign(prefs_, std::move(value), &AppModel::prefsChanged);
}

void AppModel::setTr(Tr value)
{
    tr_ = std::move(value);
    emit trChanged();
}

// Records what is shown and does not touch the desktop's entry; the overload taking a bool is the
// switch itself.
void AppModel::setLoginItem(LoginItemState value)
{
    assign(loginItem_, std::move(value), &AppModel::loginItemChanged);
}

void AppModel::setLoginItemError(OptionalLoginItemError value)
{
    assign(loginItemError_, std::move(value), &AppModel::loginItemErrorChanged);
}

// Starts no timers, so notices set here do not go away by themselves as those from toast do.
void AppModel::setToasts(ToastList value)
{
    assign(toasts_, std::move(value), &AppModel::toastsChanged);
}

void AppModel::setPage(Page value)
{
    assign(page_, std::move(value), &AppModel::pageChanged);
}

void AppModel::setBuild(OptionalBuild value)
{
    assign(build_, std::move(value), &AppModel::buildChanged);
}

void AppModel::setBatch(BuildList value)
{
    assign(batch_, std::move(value), &AppModel::batchChanged);
}

void AppModel::setReplacing(bool value)
{
    assign(replacing_, std::move(value), &AppModel::replacingChanged);
}

void AppModel::setDraft(OptionalDraft value)
{
    assign(draft_, std::move(value), &AppModel::draftChanged);
}

void AppModel::setRenamedNotice(OptionalRenamedNotice value)
{
    assign(renamedNotice_, std::move(value), &AppModel::renamedNoticeChanged);
}

void AppModel::setLibrary(OptionalNames value)
{
    assign(library_, std::move(value), &AppModel::libraryChanged);
}

void AppModel::setLibraryAt(TimePoint value)
{
    assign(libraryAt_, std::move(value), &AppModel::libraryAtChanged);
}

void AppModel::setBuilds(BuiltFiles value)
{
    builds_ = std::move(value);
    emit buildsChanged();
}

void AppModel::setPoll(TaskHandle value)
{
    assign(poll_, std::move(value), &AppModel::pollChanged);
}

void AppModel::setUsageTicker(TaskHandle value)
{
    assign(usageTicker_, std::move(value), &AppModel::usageTickerChanged);
}

void AppModel::setLaunchCheck(TaskHandle value)
{
    assign(launchCheck_, std::move(value), &AppModel::launchCheckChanged);
}

void AppModel::setHostName(std::string value)
{
    assign(hostName_, std::move(value), &AppModel::hostNameChanged);
}

void AppModel::setHostNameAt(TimePoint value)
{
    assign(hostNameAt_, std::move(value), &AppModel::hostNameAtChanged);
}

void AppModel::setRefreshes(std::int64_t value)
{
    assign(refreshes_, std::move(value), &AppModel::refreshesChanged);
}

void AppModel::setVisit(std::int64_t value)
{
    assign(visit_, std::move(value), &AppModel::visitChanged);
}

void AppModel::setLegacy(OptionalLegacy value)
{
    assign(legacy_, std::move(value), &AppModel::legacyChanged);
}

void AppModel::setImportKeep(IdSet value)
{
    assign(importKeep_, std::move(value), &AppModel::importKeepChanged);
}

// shutdown waits as long as this flag or the resetting one is set, so whoever sets it must clear
// it on failure too.
void AppModel::setImporting(bool value)
{
    assign(importing_, std::move(value), &AppModel::importingChanged);
}

void AppModel::setResetting(bool value)
{
    assign(resetting_, std::move(value), &AppModel::resettingChanged);
}

void AppModel::setOpenMainWindow(Action value)
{
    // Two std::function objects cannot be compared, so assign cannot be used here.
    openMainWindow_ = std::move(value);
    emit openMainWindowChanged();
}

void AppModel::setRemovedKey(std::optional<std::string> value)
{
    if (removedKey_ == value)
        return;
    // Whether undo is possible depends only on a key being present. Replacing one removed key with
    // another therefore signals removedKeyChanged alone.
    const bool could = canUndoRemoveKey();
    removedKey_ = std::move(value);
    emit removedKeyChanged();
    if (could != canUndoRemoveKey())
        emit canUndoRemoveKeyChanged();
}

} // namespace velmora
