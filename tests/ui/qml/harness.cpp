/*
 * Runs a real app model for Qt Quick tests and lets QML steer what surrounds it. Starting a model
 * ends the previous one, builds a ModelWorld in a named state, swaps in the gateway host or the
 * fake bot service if asked, attaches the model to ModelView and waits for the launch. Scripted
 * actions then edit the world's script, while questions to a live model go over HTTP from
 * background threads. Views can be put on a fake clock that moves only on request, and reset()
 * restores the shared singletons between tests.
 */
#include "harness.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QDesktopServices>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QJSEngine>
#include <QtQml/qqmlinfo.h>

#include <fstream>
#include <iterator>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "core/store/credentials.hpp"
#include "core/store/home.hpp"
#include "support/fake_bdk.hpp"
#include "support/scoped_env.hpp"
#include "ui/dev_seed.hpp"
#include "ui/app_prefs.hpp"
#include "ui/kit/motion.hpp"
#include "ui/kit/wake_timer.hpp"
#include "ui/kit/theme.hpp"
#include "core/store/file_util.hpp"
#include "model_states.hpp"
#include "ui/model_world.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/qml_values.hpp"
#include "ui/l10n.hpp"

namespace velmora::test {

// The fake clock's state, shared with its timers (which may outlive the harness's use of it).
struct Harness::FakeClock {
    // A wake-up waiting on the fake clock: `due` is in that clock's seconds, and `order` decides
    // between wake-ups due at the same moment, the earlier started first.
    struct Wake {
        double due;
        quint64 order;
        WakeTimer::Wake wake;
    };
    double now = 1000;
    quint64 started = 0;
    // Keyed by the timer itself, so a timer has at most one wake-up pending and starting it again
    // replaces the old one.
    std::map<const WakeTimer*, Wake> pending;
};

namespace {

class FakeWake final : public WakeTimer {
public:
    explicit FakeWake(std::shared_ptr<Harness::FakeClock> clock) : clock_(std::move(clock)) {}
    // Takes the entry out of the shared map, which would otherwise keep a dangling key and let
    // advance() fire a wake-up for a timer that is gone.
    ~FakeWake() override { stop(); }
    void start(double seconds, Wake wake) override
    {
        // A negative delay counts as zero. A restarted timer gets a new order number and so queues
        // behind others due at the same time.
        clock_->pending[this] = {clock_->now + std::max(seconds, 0.0), clock_->started++, std::move(wake)};
    }
    void stop() override { clock_->pending.erase(this); }
    bool pending() const override { return clock_->pending.contains(this); }

private:
    std::shared_ptr<Harness::FakeClock> clock_;
};

// Kept outside the harness because setDefaults() is static; start() copies both into the
// environment of each model it makes.
std::optional<Lang> defaultLang;
std::optional<Appearance> defaultAppearance;

} // namespace

void Harness::setDefaults(std::optional<Lang> lang, std::optional<Appearance> appearance)
{
    defaultLang = lang;
    defaultAppearance = appearance;
}

Harness::Harness(QObject* parent) : QObject(parent)
{
    // The handlers are registered for the whole process, so the destructor has to take them off
    // again.
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
}

Harness::~Harness()
{
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    stopModel();
}

void Harness::openUrl(const QUrl& url)
{
    opened_ << url.toString();
    emit openedChanged();
}

QStringList Harness::languages()
{
    QStringList codes;
    for (const Lang lang : allLangs)
        codes << QmlValues::text(code(lang));
    return codes;
}

void Harness::setLanguage(const QString& code)
{
    const auto lang = langFromCode(code.toStdString());
    if (!world_ || !lang) {
        qmlWarning(this) << "no model is running, or no such language";
        return;
    }
    world_->model->setTr(world_->model->loadTr(*lang));
}

TrView* Harness::texts(const QString& code)
{
    const auto lang = langFromCode(code.toStdString());
    if (!lang) {
        qmlWarning(this) << "no such language: " << code;
        return nullptr;
    }
    // The reference points into the map: the first request creates a null entry and fills it,
    // later ones return the same view. The harness is the view's parent and owns it.
    TrView*& view = texts_[*lang];
    if (!view)
        view = new TrView(L10n::load(*lang, VELMORA_TEST_RESOURCES), this);
    return view;
}

BuildValue Harness::build(const QVariantMap& fields) const
{
    BuildValue b;
    b.present = true;
    b.tokenId = fields.value("tokenId", "a1b2c3d4e5f6").toString();
    b.name = fields.value("name").toString();
    b.host = fields.value("host").toString();
    b.prompt = fields.value("prompt").toString();
    b.endWord = fields.value("endWord").toString();
    b.hasEndWord = fields.contains("endWord");
    return b;
}

Harness* Harness::create(QQmlEngine*, QJSEngine*)
{
    return new Harness;
}

void Harness::startModel(bool scripted)
{
    start(scripted ? Host::scripted : Host::gateway, QStringLiteral("first-start"));
}

void Harness::startState(const QString& state)
{
    start(Host::scripted, state);
}

void Harness::startWithAutostart(const QString& state)
{
    start(Host::scripted, state, false, true);
}

bool Harness::autostartExists() const
{
    // Must match the XDG_CONFIG_HOME that start() sets for a model with autostart.
    return world_ && std::filesystem::exists(world_->dir / "config" / "autostart" / "velmora.desktop");
}

void Harness::startLive(const QString& state)
{
    start(Host::live, state);
}

QString Harness::createSession(const QString& name)
{
    if (!bdk_) {
        qmlWarning(this) << "createSession: no live model is running";
        return {};
    }
    // Made a day ago: the model takes a session made within the last minute for one it made itself.
    return QString::fromStdString(bdk_->createSession(name.toStdString(), FileUtil::nowMs() - 86'400'000.0));
}

bool Harness::logContains(const QString& text) const
{
    // An empty text would be found in whichever file is read first, so it counts as not found.
    if (!world_ || text.isEmpty())
        return false;
    const std::string wanted = text.toStdString();
    std::error_code error;
    // With the error code passed in, a missing log folder gives an empty walk instead of an
    // exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Home(world_->dir / "data").logs(), error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the file whole, so a text that spans several lines is found too.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

QStringList Harness::states()
{
    return ModelStates::names();
}

void Harness::startWithBotService(const QStringList& bots)
{
    start(Host::live, QStringLiteral("first-start"), true);
    if (!world_ || !world_->model)
        return;
    // Each bot is awaited before the next is created; one that fails gives a warning and the rest
    // are still tried.
    for (const auto& name : bots) {
        if (!await(world_->model->createBot(name.toStdString())))
            qmlWarning(this) << "the bot " << name << " was not added";
    }
}

void Harness::start(Host host, const QString& state, bool withKey, bool autostart)
{
    // Ends the earlier model, its request threads and its fake service before anything new is
    // built.
    stopModel();
    world_ = std::make_unique<ModelWorld>();
    // An unknown state leaves no world behind, so later calls warn that no model runs instead of
    // driving a half-made one.
    if (!ModelStates::apply(state, *world_)) {
        qmlWarning(this) << "no model state named " << state;
        world_.reset();
        return;
    }
    auto env = world_->env();
    env.uiLang = defaultLang;
    env.appearance = defaultAppearance;
    auto setup = world_->setup();
    setup.openUrl = [this](const std::string& url) { openUrl(QUrl(QString::fromStdString(url))); };
    if (host != Host::scripted) {
        // Only a live model gets the fake service. The plain gateway host is given a dead-end
        // address below.
        if (host == Host::live)
            bdk_ = std::make_unique<FakeBdk>();
        setup.backend = {};
        env.sign = {};  // as on Linux: no signing tool
        // Port 0 lets the system choose a free port, so tests do not collide; ask() reads the real
        // one from status().
        env.port = 0;
        env.bind = "127.0.0.1";
        env.bdkBaseURL = bdk_ ? bdk_->baseURL() : std::string(AppEnv::deadEnd);
        Home home(*env.home);
        // The folder, the key and the preferences are written before the model is constructed, so
        // that it finds them on disk from its start.
        home.prepare();
        if (withKey)
            Credentials(home.apiKey(), env.userHome).save(DevSeed::fakeKey);
        AppPrefs prefs;
        prefs.keepAwake = false;  // no logind in a test
        prefs.save(home);
    }
    if (autostart) {
        // The desktop's login item takes its folder when it is made, and only then.
        env.fakeLoginItem = false;
        // Changes the variable for this block only. The model has to be constructed inside it,
        // because the login item takes its folder at that moment.
        ScopedEnv xdg;
        xdg.set("XDG_CONFIG_HOME", (world_->dir / "config").string());
        world_->model = std::make_unique<AppModel>(std::move(env), std::move(setup));
    } else {
        world_->model = std::make_unique<AppModel>(std::move(env), std::move(setup));
    }
    // A login item asked for by the named state is put in place before the launch.
    if (world_->loginItem)
        world_->putLoginItem(*world_->loginItem, world_->loginFailure);
    ModelView::instance()->attach(*world_->model);
    // A launch that throws becomes a warning; the model stays attached, and the test can still
    // look at it.
    try {
        await(world_->model->launch());
    } catch (const std::exception& e) {
        qmlWarning(this) << "the model did not launch: " << e.what();
    }
}

void Harness::stopModel()
{
    if (world_) {
        world_->end();
        world_.reset();
    }
    // A std::thread destroyed while joinable ends the process, so every request is waited for. The
    // wait is bounded by the 20-second limit each request carries.
    for (auto& t : asks_)
        t.join();
    asks_.clear();
    // The token was issued by the model that has just gone; clearing it makes the next ask()
    // create a new Shortcut.
    askToken_.clear();
    askBot_.clear();
    // The fake service goes last, since the model may talk to it until its own end.
    bdk_.reset();
}

void Harness::setAnswer(const QStringList& parts)
{
    if (!bdk_) {
        qmlWarning(this) << "setAnswer: no live model is running";
        return;
    }
    FakeBdk::Answer answer;
    answer.afterMs = 50;
    for (const auto& p : parts)
        answer.parts.push_back(p.toStdString());
    bdk_->setAnswer(answer);
}

void Harness::ask(const QString& question)
{
    if (!bdk_ || !world_ || !world_->model || world_->model->snapshot().bots.empty()) {
        qmlWarning(this) << "ask: no live model with a bot is running";
        return;
    }
    AppModel& m = *world_->model;
    // Only the first question makes a Shortcut. Later ones reuse its token and bot, even if
    // another bot has since moved to the front of the list.
    if (askToken_.empty()) {
        ShortcutInput input;
        input.bot = m.snapshot().bots.front().key;
        const auto made = await(m.makeShortcut(input, false));
        // When no Shortcut was made this is the end iterator, so a failed creation, a missing
        // build and a file without a token all lead to the one warning below.
        const auto built = made ? m.builds().find(made->tokenId) : m.builds().end();
        const auto token = built != m.builds().end() ? DevSeed::token(built->second.file) : std::nullopt;
        if (!token) {
            qmlWarning(this) << "ask: no Shortcut was made";
            return;
        }
        askToken_ = *token;
        askBot_ = input.bot;
    }
    if (!m.status() || !m.status()->running) {
        qmlWarning(this) << "ask: the gateway does not run";
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(m.status()->port) + "/v1/ask";
    const std::string body = nlohmann::json{{"bot", askBot_}, {"text", question.toStdString()}}.dump();
    const std::string header = "X-Velmora-Token: " + askToken_;
    // The strings are captured by copy because the thread runs on after this function returns. It
    // touches nothing of the harness, so no lock is needed.
    asks_.emplace_back([url, body, header] {
        CURL* curl = curl_easy_init();
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        headers = curl_slist_append(headers, header.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
        // Reports every byte as taken and drops the reply; without a callback libcurl would write
        // it to standard output. The plus sign turns the lambda into the plain function pointer
        // that a variadic call needs.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t size, std::size_t n, void*) {
            return size * n;
        });
        curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    });
}

ModelWorld* Harness::scripted(const char* action)
{
    if (!world_ || !world_->model) {
        qmlWarning(this) << action << ": no model is running";
        return nullptr;
    }
    return world_.get();
}

void Harness::addBot(const QString& key, const QString& name)
{
    if (auto* w = scripted("addBot")) {
        Bot b;
        b.key = key.toStdString();
        b.name = name.toStdString();
        // Numbered from the count of bots: the first in an empty script gets "900", the third
        // "902". Ids stay distinct as long as bots are only added.
        b.sessionId = std::to_string(900 + w->script->bots.size());
        w->script->bots.push_back(std::move(b));
    }
}

void Harness::addActivity(const QString& id, const QString& question, const QString& outcome)
{
    if (auto* w = scripted("addActivity")) {
        ActivityRecord r;
        r.id = id.toStdString();
        r.at = FileUtil::nowMs();
        r.label = "Ask velmora";
        r.mode = "single";
        // An empty question leaves the field unset instead of storing an empty text.
        if (!question.isEmpty())
            r.question = question.toStdString();
        r.outcome = outcome.toStdString();
        // New records go to the front, so the list runs from newest to oldest.
        w->script->activity.insert(w->script->activity.begin(), std::move(r));
    }
}

QString Harness::tokenMode(const QString& tokenId) const
{
    if (!world_ || !world_->model)
        return {};
    for (const auto& t : world_->model->snapshot().tokens) {
        // A token that has no mode gives the same empty answer as an unknown id.
        if (t.id == tokenId.toStdString() && t.mode)
            return QString::fromLatin1(text(*t.mode).data());
    }
    return {};
}

void Harness::putLoginItem(const QString& state, const QString& error)
{
    auto* w = scripted("putLoginItem");
    if (!w)
        return;
    // Words that are not recognised leave the optionals empty, and the single check at the end
    // turns that into a warning.
    std::optional<LoginItemState> item;
    if (state == "off")
        item = LoginItemState::off;
    else if (state == "on")
        item = LoginItemState::on;
    else if (state == "needsApproval")
        item = LoginItemState::needsApproval;
    std::optional<LoginItemError::Kind> failure;
    if (error == "translocated")
        failure = LoginItemError::Kind::translocated;
    else if (error == "failed")
        failure = LoginItemError::Kind::failed;
    // The order matters: the world is changed only once both words have been understood. An empty
    // `error` is valid and means no failure.
    if (!item || (!error.isEmpty() && !failure) || !w->putLoginItem(*item, failure))
        qmlWarning(this) << "putLoginItem: cannot put " << state << " / " << error;
}

QStringList Harness::subscribed() const
{
    QStringList out;
    if (world_ && world_->model) {
        for (const auto& email : world_->script->subscribed)
            out << QString::fromStdString(email);
    }
    return out;
}

void Harness::refresh()
{
    if (auto* w = scripted("refresh"))
        await(w->model->refresh());
}

void Harness::offerRelease(const QString& version, const QString& url)
{
    if (auto* w = scripted("offerRelease")) {
        // Set before the tick, so that the check run by the tick already finds this release.
        w->script->latest = LatestRelease{version.toStdString(), url.toStdString(), "00", std::nullopt};
        await(w->model->usageTick());
    }
}

void Harness::hold(const QString& call)
{
    if (auto* w = scripted("hold"))
        w->script->hold.insert(call.toStdString());
}

void Harness::release(const QString& call)
{
    auto* w = scripted("release");
    if (!w)
        return;
    // A call counts as waiting only once the model has reached it, so a test should see waiting()
    // turn true before it releases.
    if (!w->script->isWaiting(call.toStdString())) {
        qmlWarning(this) << "release: no call waits: " << call;
        return;
    }
    w->script->release(call.toStdString());
}

bool Harness::waiting(const QString& call)
{
    auto* w = scripted("waiting");
    return w && w->script->isWaiting(call.toStdString());
}

void Harness::setDesktopDark(bool dark)
{
    if (!world_ || !world_->appearance) {
        qmlWarning(this) << "no model is running";
        return;
    }
    world_->appearance->set(dark);
}

void Harness::useFakeClock()
{
    // Each use makes a fresh clock that starts at 1000 again. Timers from an earlier fake clock
    // stay on that one, and advance() no longer moves them.
    clock_ = std::make_shared<FakeClock>();
    // Both lambdas hold their own share of the clock, so it lives as long as a view still uses it,
    // even after reset() lets go.
    ViewTiming::replace(ViewTiming{[c = clock_] { return c->now; }, [c = clock_](QObject*) { return std::make_unique<FakeWake>(c); }});
}

void Harness::useRealClock()
{
    // Leaves clock_ in place, so advance() can still move the timers made on the fake clock.
    ViewTiming::replace(std::nullopt);
}

void Harness::advance(double seconds)
{
    if (!clock_) {
        qmlWarning(this) << "advance() needs useFakeClock() first";
        return;
    }
    // With the clock at 1000 and timers due at 1001 and 1003, advance(2) runs up to 1002: the
    // first fires at 1001, and a 0.5-second timer it starts fires at 1001.5 in the same call. The
    // other stays pending and the clock ends at 1002.
    const double until = clock_->now + seconds;
    for (;;) {
        // Searched afresh on each pass, because a wake-up may start or stop timers and so change
        // the map.
        auto next = clock_->pending.end();
        // The map is sorted by timer address, not by time, so the whole of it is scanned for the
        // smallest pair of due time and order.
        for (auto it = clock_->pending.begin(); it != clock_->pending.end(); ++it) {
            if (it->second.due <= until
                && (next == clock_->pending.end() || std::pair(it->second.due, it->second.order)
                                                         < std::pair(next->second.due, next->second.order)))
                next = it;
        }
        if (next == clock_->pending.end())
            break;
        // The clock shows the due time while the wake-up runs, so a timer started inside it counts
        // from there and not from the end of the step.
        clock_->now = std::max(clock_->now, next->second.due);
        // Moved out and erased before the call: the wake-up may start its own timer again, and
        // erasing afterwards would delete the new entry.
        WakeTimer::Wake wake = std::move(next->second.wake);
        clock_->pending.erase(next);
        wake();
    }
    clock_->now = until;
}

int Harness::pendingWakes() const
{
    return clock_ ? static_cast<int>(clock_->pending.size()) : 0;
}

QStringList Harness::accessibleTexts(QQuickItem* item) const
{
    QStringList texts;
    // The walk starts at the window, so an item outside any window has no texts.
    if (!item || !item->window())
        return texts;
    // The tree as assistive technology walks it, from the window down; what lies in `item`.
    const auto read = [&](auto&& self, QAccessibleInterface* iface) -> void {
        if (!iface || !iface->isValid())
            return;
        auto* at = qobject_cast<QQuickItem*>(iface->object());
        if (at && (at == item || item->isAncestorOf(at))) {
            for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                texts << iface->text(t);
            if (QAccessibleTextInterface* text = iface->textInterface())
                texts << text->text(0, text->characterCount());
        }
        // Children are visited even when this element lies outside `item`, because the way down to
        // the item leads through its ancestors.
        for (int i = 0; i < iface->childCount(); ++i)
            self(self, iface->child(i));
    };
    // The lambda is handed to itself as an argument, since a lambda held in an `auto` variable
    // cannot name itself in its own body.
    read(read, QAccessible::queryAccessibleInterface(item->window()));
    // Each element adds four entries whether or not it has such a text, so the empty ones are
    // dropped here.
    texts.removeAll(QString());
    return texts;
}

namespace {

// Counts timer events on their way to any object.
class TimerEvents : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Leaves out the timer that ends the wait, which would otherwise add one to every count.
        if (event->type() == QEvent::Timer && watched != end)
            ++count;
        // Never swallows an event, so the timers being counted work as usual.
        return false;
    }
    QObject* end = nullptr;
    int count = 0;
};

} // namespace

int Harness::timersIn(QObject* object) const
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!object || !dispatcher)
        return 0;
    qsizetype count = dispatcher->registeredTimers(object).size();
    // findChildren() goes down through all levels of QObject parents, which need not match how
    // items are nested on screen.
    for (QObject* child : object->findChildren<QObject*>())
        count += dispatcher->registeredTimers(child).size();
    return int(count);
}

int Harness::wakeUpsDuring(int ms) const
{
    TimerEvents events;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    events.end = &end;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A filter on the application object sees events for the main thread's objects before they are
    // delivered, so no view has to be known here.
    QCoreApplication::instance()->installEventFilter(&events);
    end.start(ms);
    // Runs a nested event loop, so animations and timers of the views go on while the caller
    // waits.
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&events);
    return events.count;
}

void Harness::reset()
{
    // New timing objects must be back on the real clock before the harness drops its share of the
    // fake one.
    useRealClock();
    clock_.reset();
    stopModel();
    Theme::instance()->setDark(false);
    Motion::instance()->clearReduce();
    opened_.clear();
    emit openedChanged();
}

} // namespace velmora::test
