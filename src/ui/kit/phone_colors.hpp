#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The colours of the guides' drawings of an iPhone: the phone's own system colours, which follow
// the theme's appearance, and the fixed ones of the device and the placeholder tiles.
class PhoneColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The screen's background.
    Q_PROPERTY(QColor screen READ screen NOTIFY changed)
    // Sheets, banners and cells.
    Q_PROPERTY(QColor cell READ cell NOTIFY changed)
    // The phone's tint: buttons, links, icons.
    Q_PROPERTY(QColor blue READ blue NOTIFY changed)
    // A switch that is on, a finished action.
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    // The phone's gray, the same in both appearances.
    Q_PROPERTY(QColor gray READ gray CONSTANT)
    // The device's body, its island and the rim along the body's edge, in every appearance.
    Q_PROPERTY(QColor body READ body CONSTANT)
    Q_PROPERTY(QColor island READ island CONSTANT)
    Q_PROPERTY(QColor rim READ rim CONSTANT)

public:
    // One appearance's four system colours.
    struct Set {
        QColor screen;
        QColor cell;
        QColor blue;
        QColor green;
        bool operator==(const Set&) const = default;
    };
    static Set of(bool dark);

    explicit PhoneColors(QObject* parent = nullptr);

    QColor screen() const { return current().screen; }
    QColor cell() const { return current().cell; }
    QColor blue() const { return current().blue; }
    QColor green() const { return current().green; }
    static QColor gray();
    static QColor body();
    static QColor island();
    static QColor rim();

signals:
    void changed();

private:
    static Set current();
};

} // namespace velmora
