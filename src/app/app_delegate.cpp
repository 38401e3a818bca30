#include "app/app_delegate.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQuickWindow>
#include <QTimer>

#include "app/main_window.hpp"
#include "app/single_instance.hpp"
#include "app/stop_signals.hpp"
#include "app/tray_menu.hpp"
#include "ui/kit/icon_renderer.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {

namespace {

// Whether this process has `file` open: the gateway keeps its lock file open while it owns the folder.
bool holdsOpen(const std::filesystem::path& file)
{
    std::error_code error;
    const auto wanted = std::filesystem::weakly_canonical(file, error);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable) == wanted)
            return true;
    }
    return false;
}

} // namespace

AppDelegate::AppDelegate(AppModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
      quit_(QuitController::Hooks{
          .ask = !model.env().dev,
          .confirm = [this] { return confirmQuit(); },
          .shutdown = [this](std::function<void()> done) { spawn(shutdownThen(std::move(done))); },
          .finish = [] { QCoreApplication::exit(0); },
          .endNow = [this] { endNow(); },
      })
{
}

AppDelegate::~AppDelegate()
{
    delete tray_;
    delete window_;
    delete instance_;
    delete signals_;
}

AppDelegate::Started AppDelegate::start(const QString& socket)
{
    instance_ = new SingleInstance(socket);
    if (!instance_->listen())
        return Started::elsewhere;
    connect(instance_, &SingleInstance::reopenRequested, this, &AppDelegate::reopen);

    // The icon of the chosen style from the start, and whenever the choice or the desktop changes.
    connect(&model_, &AppModel::appIconChanged, this, [this] { IconRenderer::applyDockImage(model_.appIcon()); });
    model_.applyAppIcon();
    IconRenderer::applyDockImage(model_.appIcon());

    ModelView::instance()->attach(model_);
    window_ = new MainWindow;
    if (!window_->load())
        return Started::failed;
    connect(window_, &MainWindow::shown, this, [this] {
        ModelView::instance()->setMainWindow(window_->window());
        model_.showInDock();
    });
    connect(window_, &MainWindow::settingsRequested, this, &AppDelegate::openSettings);
    connect(window_, &MainWindow::quitRequested, this, [this] { quit_.requestQuit(); }, Qt::QueuedConnection);
    connect(window_, &MainWindow::firstFrame, this, &AppDelegate::firstFrame);

    tray_ = new TrayMenu(model_);
    connect(tray_, &TrayMenu::openRequested, this, &AppDelegate::openWindow);
    connect(tray_, &TrayMenu::quitRequested, this, [this] { quit_.requestQuit(); });
    connect(tray_, &TrayMenu::activated, this, &AppDelegate::reopen);

    connect(&model_, &AppModel::statusChanged, this, [this] {
        if (model_.status() && model_.status()->running)
            gatewayRan_ = true;
    });

    signals_ = new StopSignals;
    connect(signals_, &StopSignals::stopRequested, this, [this] { quit_.requestStop(); });
    return Started::ok;
}

void AppDelegate::run()
{
    window_->window()->show();
    QTimer::singleShot(0, this, [this] { spawn(model_.launch()); });
}

void AppDelegate::openWindow()
{
    window_->open();
    model_.applyAppIcon();
}

void AppDelegate::openSettings()
{
    openWindow();
    model_.go(Page::settings);
}

void AppDelegate::reopen()
{
    if (window_->visible()) {
        window_->open();
        return;
    }
    model_.reopen();
    // Before the window first showed the model knows no way to open it.
    if (!window_->visible())
        window_->open();
}

bool AppDelegate::canAsk()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool AppDelegate::confirmQuit()
{
    const Tr& tr = model_.tr();
    if (!canAsk()) {
        // No one can answer a dialog here: say what it would ask, and go on as its first button.
        std::cerr << "Velmora: " << tr["confirmQuit"] << "\n" << tr["confirmQuitBody"] << std::endl;
        return true;
    }
    if (window_->visible())
        window_->open();
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Velmora"));
    box.setText(QString::fromStdString(tr["confirmQuit"]));
    box.setInformativeText(QString::fromStdString(tr["confirmQuitBody"]));
    QPushButton* quit = box.addButton(QString::fromStdString(tr["quit"]), QMessageBox::AcceptRole);
    box.addButton(QString::fromStdString(tr["cancel"]), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    box.exec();
    return box.clickedButton() == quit;
}

UiTask<void> AppDelegate::shutdownThen(std::function<void()> done)
{
    co_await model_.shutdown();
    done();
}

void AppDelegate::endNow()
{
    // What another start waits for goes first: the folder's control socket (when this program's
    // gateway holds the folder) and this program's own socket. The owner lock goes with the process.
    if (gatewayRan_ || holdsOpen(model_.home().gatewayLock()))
        ::unlink(model_.home().controlSocket().c_str());
    if (instance_)
        instance_->close();
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(0);
}

} // namespace velmora
