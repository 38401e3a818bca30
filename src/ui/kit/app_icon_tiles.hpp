#pragma once

#include <string_view>

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/icon_choice.hpp"

namespace velmora {

// The app-icon picker's tiles: one per choice, in the choices' order, each with its caption's
// string key. For QML: `tiles` as [{choice: "automatic", caption: "appIconAuto"}, ...].
class AppIconTiles : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)

public:
    explicit AppIconTiles(QObject* parent = nullptr) : QObject(parent) {}

    static std::string_view captionKey(IconChoice choice);
    static QVariantList tiles();
};

} // namespace velmora
