#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/store/lang.hpp"
#include "support/fake_bdk.hpp"
#include "ui/app_env.hpp"
#include "ui/pages/build_value.hpp"
#include "ui/pages/tr_view.hpp"

class QQmlEngine;
class QJSEngine;

namespace velmora::test {

struct ModelWorld;
class FakeBdk;

// What a Qt Quick test sets up beside the views: a real app model over a fresh temporary data
// folder (with the scripted host, or the real gateway host), attached to ModelView, perhaps in a
// named state (model_states.hpp); the desktop's light or dark mode; the scripted host's calls held
// and let go; and the shared view state put back between tests.
class Harness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The web addresses handed to the desktop to open, in order (nothing is opened).
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)
    // The interface languages' codes, in their order.
    Q_PROPERTY(QStringList languages READ languages CONSTANT)

public:
    explicit Harness(QObject* parent = nullptr);
    ~Harness() override;
    static Harness* create(QQmlEngine*, QJSEngine*);

    // Starts a model and waits for its launch. `scripted`: the scripted host; else the gateway host
    // on a loopback port of the system's choice, with no bot service to reach.
    Q_INVOKABLE void startModel(bool scripted = true);
    // Starts a model over the scripted host in a named state ("home") and waits for its launch.
    Q_INVOKABLE void startState(const QString& state);
    // The same with the desktop's own login item: an XDG autostart entry in the data folder's
    // temporary config folder (see autostartExists()) rather than a fake one.
    Q_INVOKABLE void startWithAutostart(const QString& state);
    // The autostart entry of a model started by startWithAutostart() is on disk.
    Q_INVOKABLE bool autostartExists() const;
    // Starts a model over the gateway host on a loopback port with the bot service faked on
    // another, a saved API key, and the named bots created on the service and added; waits for all.
    Q_INVOKABLE void startWithBotService(const QStringList& bots);
    // Starts a model over the real gateway host with the bot service faked on loopback (any key
    // is accepted but "rejected-key"), its data folder made as the named state makes it on disk
    // (an earlier version's folder, a Shortcut file), and waits for its launch.
    Q_INVOKABLE void startLive(const QString& state = QStringLiteral("first-start"));
    // A session of that name on the fake bot service (made a day ago when missing); its id.
    Q_INVOKABLE QString createSession(const QString& name);
    // The faked bot service's answers from now on: one bot entry for each part; none: a short
    // answer quoting the question.
    Q_INVOKABLE void setAnswer(const QStringList& parts);
    // Asks `question` of the live model's gateway as Siri would, with a Shortcut for its first bot
    // (made at the first ask); returns at once while the request runs in the background.
    Q_INVOKABLE void ask(const QString& question);
    // Whether the data folder's log files hold `text` anywhere. A test asks rather than reads
    // them, so that nothing secret reaches its output.
    Q_INVOKABLE bool logContains(const QString& text) const;
    static QStringList states();
    // Shuts the model down and destroys it (nothing when none runs).
    Q_INVOKABLE void stopModel();
    Q_INVOKABLE void setDesktopDark(bool dark);
    static QStringList languages();
    // Switches the model's interface language, as a change in the settings does.
    Q_INVOKABLE void setLanguage(const QString& code);
    // The interface texts of a language, read from the string tables without a model (a card shown
    // with the phone in another language); null, with a warning, for an unknown code.
    Q_INVOKABLE velmora::TrView* texts(const QString& code);
    // A made Shortcut as the pages get it, from {name, host, prompt, endWord}; an endWord key, even
    // with "", makes it a conversation's.
    Q_INVOKABLE velmora::BuildValue build(const QVariantMap& fields) const;
    // Changes to what the scripted host holds; the model sees them at its next refresh.
    Q_INVOKABLE void addBot(const QString& key, const QString& name);
    Q_INVOKABLE void addActivity(const QString& id, const QString& question, const QString& outcome);
    // The kind of an issued Shortcut ("single", "conversation", "entry"), "" for no such token.
    Q_INVOKABLE QString tokenMode(const QString& tokenId) const;
    // Puts developer mode's login item in a state ("off", "on", "needsApproval") as if the switch
    // had been turned, then records the failure `error` ("translocated", "failed") of a later turn
    // that did not work; "" for none.
    Q_INVOKABLE void putLoginItem(const QString& state, const QString& error);
    // The addresses the scripted host's usage client was asked to subscribe, in order.
    Q_INVOKABLE QStringList subscribed() const;
    // Refreshes the model now and waits for it.
    Q_INVOKABLE void refresh();
    // The release check finds `version` at `url` from now on; runs the usage tick and waits for it.
    Q_INVOKABLE void offerRelease(const QString& version, const QString& url);
    // The scripted host's next call of that name ("saveKey", "subscribe") waits until release().
    Q_INVOKABLE void hold(const QString& call);
    Q_INVOKABLE void release(const QString& call);
    // A call of that name waits for release().
    Q_INVOKABLE bool waiting(const QString& call);
    // Light appearance, Reduce Motion back to the environment's, no model, nothing opened, the
    // real clock.
    Q_INVOKABLE void reset();

    // Timing objects made from now on (tour players, beat scripts) run on a fake clock that only
    // advance() moves, firing their wake-ups in time order on the way; after useRealClock(), new
    // ones run on the real clock again while those made before keep the fake one.
    Q_INVOKABLE void useFakeClock();
    Q_INVOKABLE void useRealClock();
    Q_INVOKABLE void advance(double seconds);
    // Wake-ups pending on the fake clock.
    Q_INVOKABLE int pendingWakes() const;
    // Every text that assistive technology reads from `item` and the accessible items inside it,
    // walking the window's accessibility tree: names, descriptions, values, help and the text of
    // text interfaces.
    Q_INVOKABLE QStringList accessibleTexts(QQuickItem* item) const;
    // How many timers `object` and the objects inside it have registered (running timers).
    Q_INVOKABLE int timersIn(QObject* object) const;
    // How many timer events reached any object while the event loop ran for `ms` milliseconds
    // (besides the one that ends the wait).
    Q_INVOKABLE int wakeUpsDuring(int ms) const;

    QStringList opened() const { return opened_; }

    // The interface language and the user's appearance choice of the models started from now
    // on (none: English; the desktop's, which is light).
    static void setDefaults(std::optional<Lang> lang, std::optional<Appearance> appearance);

    // The fake clock's state, shared with its timers.
    struct FakeClock;

public slots:
    // The desktop's opener of http and https addresses while the harness lives.
    void openUrl(const QUrl& url);

signals:
    void openedChanged();

private:
    enum class Host { scripted, gateway, live };
    // A live model's data folder holds a saved key when `withKey`.
    // `autostart`: the desktop's login item (startWithAutostart).
    void start(Host host, const QString& state, bool withKey = false, bool autostart = false);
    // The running scripted world; null, with a warning naming `action`, when none runs.
    ModelWorld* scripted(const char* action);

    std::unique_ptr<ModelWorld> world_;
    std::shared_ptr<FakeClock> clock_;
    std::unique_ptr<FakeBdk> bdk_;  // while a model talks to the faked bot service
    // The Shortcut that ask() asks with: its token and bot, once made.
    std::string askToken_;
    std::string askBot_;
    std::vector<std::thread> asks_;
    QStringList opened_;
    std::map<Lang, TrView*> texts_;
};

} // namespace velmora::test
