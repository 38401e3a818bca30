#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Texts the delivery views join from looked-up texts and a made Shortcut's values.
class DeliveryTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DeliveryTexts(QObject* parent = nullptr) : QObject(parent) {}

    // The first-answer panel's bonus line: the label, ": " and the phrase that starts the
    // Shortcut by voice, or its name when it has none.
    Q_INVOKABLE static QString bonus(const QString& label, const QString& say, const QString& name);
};

} // namespace velmora
