#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/store/lang.hpp"
#include "ui/app_env.hpp"

class QQmlEngine;
class QJSEngine;

namespace velmora::test {

struct ModelWorld;

// What a Qt Quick test sets up beside the views: a real app model over a fresh temporary data
// folder (with the scripted host, or the real gateway host), attached to ModelView; the desktop's
// light or dark mode; and the shared view state put back between tests.
class Harness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The web addresses handed to the desktop to open, in order (nothing is opened).
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    explicit Harness(QObject* parent = nullptr);
    ~Harness() override;
    static Harness* create(QQmlEngine*, QJSEngine*);

    // Starts a model and waits for its launch. `scripted`: the scripted host; else the gateway host
    // on a loopback port of the system's choice, with no bot service to reach.
    Q_INVOKABLE void startModel(bool scripted = true);
    // Shuts the model down and destroys it (nothing when none runs).
    Q_INVOKABLE void stopModel();
    Q_INVOKABLE void setDesktopDark(bool dark);
    // Switches the model's interface language, as a change in the settings does.
    Q_INVOKABLE void setLanguage(const QString& code);
    // Light appearance, Reduce Motion back to the environment's, no model, nothing opened.
    Q_INVOKABLE void reset();

    QStringList opened() const { return opened_; }

    // The interface language and the user's appearance choice of the models started from now
    // on (none: English; the desktop's, which is light).
    static void setDefaults(std::optional<Lang> lang, std::optional<Appearance> appearance);

public slots:
    // The desktop's opener of http and https addresses while the harness lives.
    void openUrl(const QUrl& url);

signals:
    void openedChanged();

private:
    std::unique_ptr<ModelWorld> world_;
    QStringList opened_;
};

} // namespace velmora::test
