#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct AppPrefs;

// The app's own preferences that the views show.
struct PrefsValue {
    Q_GADGET
    QML_VALUE_TYPE(prefsValue)

    Q_PROPERTY(bool keepAwake MEMBER keepAwake CONSTANT)
    Q_PROPERTY(QString appearance MEMBER appearance CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(bool importDismissed MEMBER importDismissed CONSTANT)
    Q_PROPERTY(bool macHintsDone MEMBER macHintsDone CONSTANT)
    Q_PROPERTY(QString installTarget MEMBER installTarget CONSTANT)
    Q_PROPERTY(QStringList addedOnMac MEMBER addedOnMac CONSTANT)
    Q_PROPERTY(bool showMenuBar MEMBER showMenuBar CONSTANT)

public:
    bool keepAwake = true;
    QString appearance = QStringLiteral("system");  // "system", "light" or "dark"
    QString icon = QStringLiteral("automatic");     // "automatic", "glow", "black" or "white"
    bool importDismissed = false;
    bool macHintsDone = false;
    QString installTarget;  // "mac" or "iphone"; "" until the user chose
    QStringList addedOnMac;  // token ids opened in the Shortcuts app here
    bool showMenuBar = true;

    static PrefsValue of(const AppPrefs& prefs);
    bool operator==(const PrefsValue&) const = default;
};

} // namespace velmora
