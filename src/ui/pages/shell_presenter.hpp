#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/keyed_list_model.hpp"
#include "ui/pages/presenter.hpp"
#include "ui/pages/toast_list_model.hpp"

namespace velmora {

// The sidebar's entries, top to bottom, by key (a page's name, "heading", "divider"). Roles:
// kind ("page", "heading", "divider"), page, titleKey, symbol ("" for none), number (-1 for
// none), done, unlocked (not a locked step), count (-1 for none), current, marker ("none",
// "symbol", "number", "currentNumber", "check").
class SidebarListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ShellPresenter.rows")

public:
    explicit SidebarListModel(QObject* parent = nullptr);
};

// The main window's rules as its views read them: the page's title, the direction and landing of
// a page change, the page host's key and its guard against late step callbacks, the sidebar's rows
// and locked steps, the toolbar's items. Pages are named by their raw names ("install").
class ShellPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The interface text key of the current page's title.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    // The page host's identity: "steps" for a setup step, else the page's name.
    Q_PROPERTY(QString hostKey READ hostKey NOTIFY changed)
    // The setup step shown; "" on another page.
    Q_PROPERTY(QString stepPage READ stepPage NOTIFY changed)
    // The toolbar shows its build button.
    Q_PROPERTY(bool showsBuild READ showsBuild NOTIFY changed)
    // The appearance menu's symbol.
    Q_PROPERTY(QString appearanceSymbol READ appearanceSymbol NOTIFY changed)
    // Developer mode: a banner over every page.
    Q_PROPERTY(bool dev READ dev NOTIFY changed)
    // A new page's scroll view starts at its bottom (a developer option).
    Q_PROPERTY(bool scrollBottom READ scrollBottom NOTIFY changed)
    // The sidebar's entries.
    Q_PROPERTY(velmora::SidebarListModel* rows READ rows CONSTANT)
    // The setup steps that cannot be opened yet.
    Q_PROPERTY(QList<QString> locked READ locked NOTIFY changed)
    // The toasts newest first (the stack lays them out from its bottom edge up).
    Q_PROPERTY(velmora::ToastListModel* toasts READ toasts CONSTANT)
    // The message of the alert about a bot that shares a name: "" when the texts have none.
    Q_PROPERTY(QString renamedMessage READ renamedMessage NOTIFY changed)
    // The language menu's items, each {value: code, label: the language's own name}, in order.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // The appearance menu's items, each {value, key: its text key}, in order.
    Q_PROPERTY(QVariantList appearances READ appearances CONSTANT)

public:
    explicit ShellPresenter(QObject* parent = nullptr);

    QString titleKey() const { return titleKey_; }
    QString hostKey() const { return hostKey_; }
    QString stepPage() const { return stepPage_; }
    bool showsBuild() const { return showsBuild_; }
    QString appearanceSymbol() const { return appearanceSymbol_; }
    bool dev() const { return dev_; }
    bool scrollBottom() const { return scrollBottom_; }
    SidebarListModel* rows() const { return rows_; }
    QList<QString> locked() const { return locked_; }
    ToastListModel* toasts() const { return toasts_; }
    QString renamedMessage() const { return renamedMessage_; }
    static QVariantList languages();
    static QVariantList appearances();

    // The page a change to `page` shows: itself, or the first setup step not done while it is
    // a step not open yet. "" for an unknown name.
    Q_INVOKABLE QString landing(const QString& page) const;
    // -1 when the change to `page` (to where it lands) goes to an earlier page than the one shown,
    // else 1.
    Q_INVOKABLE int direction(const QString& page) const;
    // Where a finished step moves the window, "" for nowhere (see ShellRules::advance).
    Q_INVOKABLE QString advance(const QString& step, int builtVisit) const;
    // The page's QML file in the module; empty while it is not there.
    Q_INVOKABLE static QUrl pageUrl(const QString& page);

signals:
    void changed();

protected:
    void modelChanged() override;

private:
    QString titleKey_;
    QString hostKey_;
    QString stepPage_;
    bool showsBuild_ = false;
    QString appearanceSymbol_;
    bool dev_ = false;
    bool scrollBottom_ = false;
    SidebarListModel* rows_;
    QList<QString> locked_;
    ToastListModel* toasts_;
    QString renamedMessage_;
};

} // namespace velmora
