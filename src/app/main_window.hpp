#pragma once

#include <QObject>
#include <QUrl>

class QQmlApplicationEngine;
class QQuickWindow;

namespace velmora {

// The one main window ("main"): its QML, the commands it offers (settings, quit) and when it
// comes on screen. Closing it only hides it; its content lives on until the program ends.
class MainWindow : public QObject {
    Q_OBJECT
    // The window's content, the root view of the interface.
    Q_PROPERTY(QUrl rootView READ rootView CONSTANT)

public:
    static constexpr int defaultWidth = 1060;
    static constexpr int defaultHeight = 760;

    explicit MainWindow(QObject* parent = nullptr);
    ~MainWindow() override;

    // Makes the window, hidden; false (with Qt's warnings on standard error) when its QML fails.
    bool load();
    QQuickWindow* window() const { return window_; }
    bool visible() const;
    // Shows the window, or brings it forward when it shows already.
    void open();

    QUrl rootView() const;

    Q_INVOKABLE void settingsCommand() { emit settingsRequested(); }
    Q_INVOKABLE void quitCommand() { emit quitRequested(); }

signals:
    void settingsRequested();
    void quitRequested();
    // The window came on screen (at the start, and each time it is opened again).
    void shown();
    void firstFrame();

private:
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

} // namespace velmora
