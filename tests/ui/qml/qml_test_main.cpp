/*
 * Hosts the Qt Quick test runner with two statically imported QML plugins; the runner calls
 * Setup's slots by name, pinning the view engine once the application exists and preparing a QML
 * engine before test files load in it.
 */
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "ui/kit/view_engine.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)
Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

namespace {

// Offscreen unless told otherwise, set before the application object exists.
[[maybe_unused]] const bool offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

} // namespace

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { velmora::ViewEngine::pinForTests(); }
    void qmlEngineAvailable(QQmlEngine* engine) { velmora::ViewEngine::prepare(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(velmora, Setup)

#include "qml_test_main.moc"
