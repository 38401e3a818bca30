#pragma once

#include <set>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// What the Symbol view draws a name with: the icon font's family and the glyph of each known
// name. A name the table lacks gives no glyph (the view then draws a placeholder) and one warning.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    // Not default-constructible: Qt 6.4 would make the QML singleton with the default
    // constructor instead of create().
    explicit Symbols(QObject* parent);
    static Symbols* instance();
    static Symbols* create(QQmlEngine*, QJSEngine*);

    // The Material Icons font of fonts-material-design-icons-iconfont.
    static QString fontFile();

    // Empty when the font could not be loaded.
    QString family() const { return family_; }
    // Every known name, sorted.
    static QStringList names();
    // The glyph as a one-character string; empty for an unknown name or without the font.
    Q_INVOKABLE QString glyph(const QString& name);
    // The icon font's pixel size for a symbol drawn at font size `size`: the icons fill about
    // five sixths of their square, so they are drawn larger to look as large as the text's symbols.
    Q_INVOKABLE qreal pixelSize(qreal size) const { return size * 1.2; }

private:
    QString family_;
    std::set<QString> warned_;
};

} // namespace velmora
