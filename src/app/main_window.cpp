/*
 * Loads the window's QML into an engine of its own and keeps a plain pointer to the root window.
 * Until load() has succeeded, open() does nothing and visible() is false. The object goes to the
 * QML as its "shell" property, and the window's events come back as this class's signals.
 */
#include "app/main_window.hpp"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "ui/kit/view_engine.hpp"

namespace velmora {

namespace {

constexpr auto rootViewFile = ":/Velmora/shell/RootView.qml";

} // namespace

MainWindow::MainWindow(QObject* parent) : QObject(parent) {}

MainWindow::~MainWindow()
{
    // The engine owns the root objects it loaded, so the window goes with it; deleting null does
    // nothing when load() never ran.
    delete engine_;
}

QUrl MainWindow::rootView() const
{
    // Until the root view exists the window shows its own placeholder.
    if (QFile::exists(QString::fromLatin1(rootViewFile)))
        return QUrl(QStringLiteral("qrc") + QString::fromLatin1(rootViewFile));
    return {};
}

bool MainWindow::load()
{
    if (window_)
        return true;
    engine_ = new QQmlApplicationEngine;
    ViewEngine::prepare(*engine_);
    // Has to come before load(), which applies these properties while it creates the root object.
    engine_->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue<QObject*>(this)}});
    engine_->load(QUrl(QStringLiteral("qrc:/app/Main.qml")));
    const auto roots = engine_->rootObjects();
    window_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!window_)
        return false;
    window_->resize(defaultWidth, defaultHeight);
    connect(window_, &QWindow::visibleChanged, this, [this](bool on) {
        if (on)
            emit shown();
    });
    connect(window_, &QQuickWindow::frameSwapped, this, &MainWindow::firstFrame, Qt::SingleShotConnection);
    return true;
}

bool MainWindow::visible() const
{
    return window_ && window_->isVisible();
}

void MainWindow::open()
{
    if (!window_)
        return;
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    if (window_->windowStates() & Qt::WindowMinimized)
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->requestActivate();
}

} // namespace velmora
