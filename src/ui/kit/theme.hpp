/*
 * Gives QML two singletons of colours, one that follows the light or dark appearance and one of
 * fixed gradients. Theme holds a whole palette by value and its colour getters read from it, so
 * setDark() replaces all the colours together and one signal makes the bindings reread them. Tint
 * keeps no state: its getters build a new list from the Tints stops on each read, and its
 * properties are CONSTANT, so bindings to them are not told of a switch.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/palette.hpp"

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The named colours of the interface in the current appearance. `dark` is set from outside: the
// model's appearance (the desktop's, unless the user chose one), or a test.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor card READ card NOTIFY darkChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY darkChanged)
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY darkChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY darkChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
    Q_PROPERTY(QColor hover READ hover NOTIFY darkChanged)
    Q_PROPERTY(QColor active READ active NOTIFY darkChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY darkChanged)
    Q_PROPERTY(QColor window READ window NOTIFY darkChanged)
    Q_PROPERTY(QColor control READ control NOTIFY darkChanged)
    Q_PROPERTY(QColor controlBorder READ controlBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor popover READ popover NOTIFY darkChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY darkChanged)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY darkChanged)
    Q_PROPERTY(QColor dim READ dim NOTIFY darkChanged)
    Q_PROPERTY(QColor blue READ blue NOTIFY darkChanged)
    Q_PROPERTY(QColor purple READ purple NOTIFY darkChanged)
    Q_PROPERTY(QColor pink READ pink NOTIFY darkChanged)
    Q_PROPERTY(QColor indigo READ indigo NOTIFY darkChanged)
    Q_PROPERTY(QColor gray READ gray NOTIFY darkChanged)

public:
    // Not default-constructible: Qt 6.4 would make the QML singleton with the default
    // constructor instead of create().
    explicit Theme(QObject* parent);
    static Theme* instance();
    // The QML engine's way to the singleton; C++ code such as ToneRules goes through instance().
    static Theme* create(QQmlEngine*, QJSEngine*);

    bool dark() const { return dark_; }
    // Setting the value already held does nothing and emits nothing.
    void setDark(bool dark);
    // A reference into this object: after a later setDark() it shows the new palette, so copy it
    // to keep the colours of one appearance.
    const Palette& palette() const { return palette_; }

    // These getters return by value, so a colour kept in C++ stays as it was after a switch, while
    // a QML binding is evaluated again.
    QColor card() const { return palette_.card; }
    QColor fill() const { return palette_.fill; }
    QColor border() const { return palette_.border; }
    QColor foreground() const { return palette_.foreground; }
    QColor muted() const { return palette_.muted; }
    QColor primary() const { return palette_.primary; }
    QColor success() const { return palette_.success; }
    QColor destructive() const { return palette_.destructive; }
    QColor warning() const { return palette_.warning; }
    QColor hover() const { return palette_.hover; }
    QColor active() const { return palette_.active; }
    QColor tertiary() const { return palette_.tertiary; }
    QColor window() const { return palette_.window; }
    QColor control() const { return palette_.control; }
    QColor controlBorder() const { return palette_.controlBorder; }
    QColor popover() const { return palette_.popover; }
    QColor onPrimary() const { return palette_.onPrimary; }
    QColor focusRing() const { return palette_.focusRing; }
    QColor dim() const { return palette_.dim; }
    QColor blue() const { return palette_.blue; }
    QColor purple() const { return palette_.purple; }
    QColor pink() const { return palette_.pink; }
    QColor indigo() const { return palette_.indigo; }
    QColor gray() const { return palette_.gray; }

signals:
    // Serves `dark` and the colours alike. A new colour property must name it as its NOTIFY
    // signal, or bindings to it keep the old appearance.
    void darkChanged();

private:
    // Must agree with palette_: the constructor fills that with Palette::of(false) to match this
    // start value.
    bool dark_ = false;
    Palette palette_;
};

// The four step gradients: two colours each, drawn top to bottom.
class Tint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QList<QColor> account READ account CONSTANT)
    Q_PROPERTY(QList<QColor> bot READ bot CONSTANT)
    Q_PROPERTY(QList<QColor> shortcut READ shortcut CONSTANT)
    Q_PROPERTY(QList<QColor> phone READ phone CONSTANT)

public:
    // The parent has no default value, for the same reason as in Theme: the singleton has to come
    // from create().
    explicit Tint(QObject* parent) : QObject(parent) {}
    static Tint* create(QQmlEngine*, QJSEngine*);

    // Keeps the order of the stops: stops[0] becomes the top colour and stops[1] the bottom one.
    static QList<QColor> colors(const Tints::Stops& stops);
    QList<QColor> account() const { return colors(Tints::account); }
    QList<QColor> bot() const { return colors(Tints::bot); }
    QList<QColor> shortcut() const { return colors(Tints::shortcut); }
    QList<QColor> phone() const { return colors(Tints::phone); }
};

} // namespace velmora
