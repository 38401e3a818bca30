#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "app/quit_controller.hpp"
#include "ui/model/ui_task.hpp"

namespace velmora {

class AppModel;
class MainWindow;
class SingleInstance;
class StopSignals;
class TrayMenu;

// Ties the program's life to the one model: the window and the tray, the model's launch once the
// event loop runs, reopening, and quitting (QuitController) through the model's shutdown.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(AppModel& model, QObject* parent = nullptr);
    ~AppDelegate() override;

    enum class Started { ok, elsewhere, failed };
    // Makes the window, the tray, the stop signals and the answer to later starts on `socket`.
    // `elsewhere` when another program answers on `socket` already (it was asked to show its
    // window); `failed` when the window cannot be made.
    Started start(const QString& socket);
    // Shows the window and starts the model's launch once the event loop runs.
    void run();

    // The tray's Open: the window, and the icon applied.
    void openWindow();
    // The settings command (Ctrl+,): the window on the settings page, or the setup step due.
    void openSettings();
    // A later start of the program or a click on the tray icon: reopens the window when none shows.
    void reopen();

    // Whether quitting can ask: never on a platform where no dialog can be answered.
    static bool canAsk();

    AppModel& model() const { return model_; }
    QuitController& quit() { return quit_; }
    MainWindow& window() const { return *window_; }
    TrayMenu& tray() const { return *tray_; }

signals:
    // The window showed its first frame.
    void firstFrame();

private:
    bool confirmQuit();
    UiTask<void> shutdownThen(std::function<void()> done);
    [[noreturn]] void endNow();

    AppModel& model_;
    QuitController quit_;
    MainWindow* window_ = nullptr;
    TrayMenu* tray_ = nullptr;
    StopSignals* signals_ = nullptr;
    SingleInstance* instance_ = nullptr;
    bool gatewayRan_ = false;  // the folder's control socket is ours to remove
};

} // namespace velmora
