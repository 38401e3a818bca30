#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The colours the guides' pictures of a desktop draw with, beside the theme's: the window
// buttons, the settings sidebar's icons, the translucent materials of alerts, menus and the menu
// bar, and the stage's accent wash. The materials and the wash follow the theme's appearance.
class GuideColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Close, minimise, zoom.
    Q_PROPERTY(QList<QColor> windowButtons READ windowButtons CONSTANT)
    // The settings sidebar's plain rows, top to bottom: three above the selected row, two below.
    Q_PROPERTY(QList<QColor> settingsIcons READ settingsIcons CONSTANT)
    // The selected Privacy row's icon.
    Q_PROPERTY(QColor privacyIcon READ privacyIcon CONSTANT)
    // The warning triangle's yellow and its exclamation mark.
    Q_PROPERTY(QColor warningFill READ warningFill NOTIFY changed)
    Q_PROPERTY(QColor warningMark READ warningMark CONSTANT)
    // An alert's or a menu's regular material, without the blur.
    Q_PROPERTY(QColor material READ material NOTIFY changed)
    // The menu bar's material.
    Q_PROPERTY(QColor bar READ bar NOTIFY changed)
    // The stage's diagonal wash: the accent at 0.1 in the top-leading corner, 0.02 at the other.
    Q_PROPERTY(QColor washFrom READ washFrom NOTIFY changed)
    Q_PROPERTY(QColor washTo READ washTo NOTIFY changed)

public:
    explicit GuideColors(QObject* parent = nullptr);

    static QList<QColor> windowButtons();
    static QList<QColor> settingsIcons();
    static QColor privacyIcon();
    QColor warningFill() const;
    static QColor warningMark();
    QColor material() const;
    QColor bar() const;
    QColor washFrom() const;
    QColor washTo() const;

signals:
    void changed();

private:
    bool dark() const;
};

} // namespace velmora
