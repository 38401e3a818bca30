/*
 * Keeps a tray icon and its menu in step with the model. The constructor makes the actions with
 * empty texts, connects the model's signals and then runs the three update methods once, so that
 * everything is filled in before the first change. After that a new status refreshes texts and
 * icon, new interface texts refresh the labels, and changed preferences show or hide the icon.
 * Without a tray the icon steps are skipped and the menu is still kept current.
 */
#include "app/tray_menu.hpp"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "ui/kit/menu_bar_icon.hpp"
#include "ui/model/app_model.hpp"

namespace velmora {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TrayMenu::Lines TrayMenu::lines(const std::optional<GatewayStatus>& status, const Tr& tr)
{
    Lines l;
    l.status = status && status->running ? tr["menuRunning"] : tr["menuStopped"];
    // The line names both an outcome and a time, so one without the other counts as no last
    // answer.
    if (status && status->lastAt && status->lastOutcome) {
        const std::string outcome = tr.outcomeLabel(*status->lastOutcome);
        const std::string time = shortTime(*status->lastAt, tr.lang);
        l.last = Tr::fmt(tr["menuLast"], {{"outcome", outcome}, {"time", time}});
    } else {
        l.last = tr["menuLastNone"];
    }
    return l;
}

std::string TrayMenu::shortTime(double ms, Lang lang)
{
    // The cast drops any fraction of a millisecond, and the result is in local time.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
    const QLocale locale(QString::fromLatin1(code(lang).data(), static_cast<qsizetype>(code(lang).size())));
    return locale.toString(at.time(), QLocale::ShortFormat).toStdString();
}

TrayMenu::TrayMenu(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    // A menu is a widget and cannot take this plain QObject as its parent, so the destructor
    // deletes it.
    menu_ = new QMenu;
    status_ = menu_->addAction(QString());
    // The two information lines are disabled: they can be read but not chosen.
    status_->setEnabled(false);
    last_ = menu_->addAction(QString());
    last_->setEnabled(false);
    menu_->addSeparator();
    open_ = menu_->addAction(QString());
    open_->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    menu_->addSeparator();
    quit_ = menu_->addAction(QString());
    quit_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(open_, &QAction::triggered, this, &TrayMenu::openRequested);
    // Queued: the quit may ask in a dialog of its own, which must not run inside the menu's click.
    connect(quit_, &QAction::triggered, this, &TrayMenu::quitRequested, Qt::QueuedConnection);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setContextMenu(menu_);
        icon_->setToolTip(QStringLiteral("Velmora"));
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons, such as the right click that brings up the context menu, do not count
            // as a click on the icon.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit activated();
        });
    }
    connect(&model_, &AppModel::statusChanged, this, [this] {
        updateTexts();
        updateIcon();
    });
    connect(&model_, &AppModel::trChanged, this, &TrayMenu::updateTexts);
    connect(&model_, &AppModel::prefsChanged, this, &TrayMenu::updateShown);
    updateTexts();
    updateIcon();
    updateShown();
}

TrayMenu::~TrayMenu()
{
    // The icon goes first because it still points to the menu; setContextMenu() did not take
    // ownership of it.
    delete icon_;
    icon_ = nullptr;
    delete menu_;
}

bool TrayMenu::shown() const
{
    return icon_ && icon_->isVisible();
}

void TrayMenu::updateTexts()
{
    const Tr& tr = model_.tr();
    const Lines l = lines(model_.status(), tr);
    status_->setText(q(l.status));
    last_->setText(q(l.last));
    open_->setText(q(tr["menuOpen"]));
    quit_->setText(q(tr["menuQuit"]));
}

void TrayMenu::updateIcon()
{
    if (!icon_)
        return;
    const bool dim = dimmed(model_.status());
    // iconDimmed_ starts empty and equals neither true nor false, so the first call draws the
    // icon. Later calls redraw only when the dimming changes: a status that brings a new last
    // answer while the gateway keeps running stops here.
    if (iconDimmed_ == dim)
        return;
    iconDimmed_ = dim;
    // Panels do not tint images as the Mac's menu bar does: the glyph takes the panel's text colour.
    const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    icon_->setIcon(QIcon(QPixmap::fromImage(MenuBarIcon::image(dim, color))));
}

void TrayMenu::updateShown()
{
    if (icon_)
        icon_->setVisible(model_.prefs().showMenuBar);
}

} // namespace velmora
