#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// Opening the kit's links: only web addresses (http and https) leave the app, so a link can
// never start a program or open a local file.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Links(QObject* parent) : QObject(parent) {}
    static Links* create(QQmlEngine*, QJSEngine*);

    static bool isWebAddress(const QUrl& url);
    // Opens `url` in the desktop's browser; false (and nothing opened) unless it is a web address.
    Q_INVOKABLE bool open(const QUrl& url);
};

} // namespace velmora
