#pragma once

#include <optional>
#include <string>

#include <QObject>

#include "gateway/gateway_status.hpp"
#include "ui/tr.hpp"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace velmora {

class AppModel;

// The tray's menu: whether the gateway runs, how and when the last question was answered, Open
// and Quit. The icon is the menu-bar glyph in the panel's text colour, dimmed while the gateway
// does not run; it shows while the menu-bar setting is on and the desktop has a tray. The menu
// and its actions exist without a tray too.
class TrayMenu : public QObject {
    Q_OBJECT

public:
    struct Lines {
        std::string status;
        std::string last;
    };
    // The two information lines for a status and the interface's texts.
    static Lines lines(const std::optional<GatewayStatus>& status, const Tr& tr);
    // The short time (hours and minutes) of `ms` since 1970 in this computer's time zone, written
    // the way the interface language writes it.
    static std::string shortTime(double ms, Lang lang);
    // Dimmed until a status says the gateway runs.
    static bool dimmed(const std::optional<GatewayStatus>& status) { return !status || !status->running; }

    explicit TrayMenu(AppModel& model, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu* menu() const { return menu_; }
    QAction* statusAction() const { return status_; }
    QAction* lastAction() const { return last_; }
    QAction* openAction() const { return open_; }
    QAction* quitAction() const { return quit_; }
    // The icon in the panel; none where the desktop has no tray.
    QSystemTrayIcon* icon() const { return icon_; }
    bool shown() const;

signals:
    void openRequested();
    void quitRequested();
    // A click on the icon itself.
    void activated();

private:
    void updateTexts();
    void updateIcon();
    void updateShown();

    AppModel& model_;
    QMenu* menu_ = nullptr;
    QAction* status_ = nullptr;
    QAction* last_ = nullptr;
    QAction* open_ = nullptr;
    QAction* quit_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    std::optional<bool> iconDimmed_;
};

} // namespace velmora
