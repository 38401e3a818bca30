#pragma once

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

namespace velmora {

// The one object of a QML singleton type that C++ shares with every engine: made on first use,
// owned by the application object (when there is one), never handed to an engine's collector.
// The type's static create(QQmlEngine*, QJSEngine*) returns sharedForEngine<T>(), and T has no
// default constructor (Qt 6.4 prefers one to create()).
template <class T>
T* sharedInstance()
{
    static QPointer<T> instance;
    if (!instance)
        instance = new T(QCoreApplication::instance());
    return instance;
}

template <class T>
T* sharedForEngine()
{
    T* object = sharedInstance<T>();
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace velmora
