#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The drawn style of the app's icon for the user's choice, as QML reads it:
// IconStyles.resolved(ModelView.prefs.icon, Theme.dark).
class IconStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit IconStyles(QObject* parent = nullptr) : QObject(parent) {}

    // The style ("glow", "black", "white") of a choice ("automatic", "glow", "black", "white"):
    // automatic follows the appearance, black when dark; an unknown choice counts as automatic.
    Q_INVOKABLE static QString resolved(const QString& choice, bool dark);
};

} // namespace velmora
