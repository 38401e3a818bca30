#pragma once

#include <functional>
#include <string_view>

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// Opening the kit's links: only web addresses (http and https) leave the app, so a link can
// never start a program or open a local file. They go to the opener set (the app model's while
// one is shown, so tests see what would open), else to the desktop.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The maker's privacy page (settings, the home page's privacy note).
    Q_PROPERTY(QUrl privacyURL READ privacyURL CONSTANT)
    // The bot service's page where API keys are made (the API-key page).
    Q_PROPERTY(QUrl keysURL READ keysURL CONSTANT)

public:
    static constexpr std::string_view privacyPage = "https://velmora.app/privacy";

    explicit Links(QObject* parent) : QObject(parent) {}
    static Links* create(QQmlEngine*, QJSEngine*);

    static QUrl privacyURL();
    static QUrl keysURL();

    static bool isWebAddress(const QUrl& url);
    // Opens `url` in the browser; false (and nothing opened) unless it is a web address.
    Q_INVOKABLE bool open(const QUrl& url);

    using Opener = std::function<void(const QUrl&)>;
    // Who opens web addresses from now on; empty: the desktop.
    static void setOpener(Opener opener);
};

} // namespace velmora
