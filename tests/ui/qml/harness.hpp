#pragma once

#include <memory>

#include <QObject>
#include <QtQml/qqmlregistration.h>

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
    // Light appearance, Reduce Motion back to the environment's, no model.
    Q_INVOKABLE void reset();

private:
    std::unique_ptr<ModelWorld> world_;
};

} // namespace velmora::test
