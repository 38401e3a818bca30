/*
 * Loads the icon font when the object is made, then turns symbol names into one-character strings
 * to be drawn in that font's family. The names and code points come from the symbol table, the
 * family from the constructor, and glyph() needs both: if either is lacking it returns an empty
 * string.
 */
#include "ui/kit/symbols.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include "ui/kit/shared_instance.hpp"
#include "ui/kit/symbol_table.hpp"

namespace velmora {

Symbols::Symbols(QObject* parent) : QObject(parent)
{
    // The font database needs a QGuiApplication; without one the family stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const int id = QFile::exists(fontFile()) ? QFontDatabase::addApplicationFont(fontFile()) : -1;
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty())
        qWarning("The symbol font %s could not be loaded: symbols are drawn as placeholders", qPrintable(fontFile()));
    else
        family_ = families.first();
}

Symbols* Symbols::instance()
{
    return sharedInstance<Symbols>();
}

Symbols* Symbols::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<Symbols>();
}

QString Symbols::fontFile()
{
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QStringList Symbols::names()
{
    QStringList out;
    for (const auto& e : SymbolTable::all())
        out << QString::fromUtf8(e.name.data(), qsizetype(e.name.size()));
    return out;
}

QString Symbols::glyph(const QString& name)
{
    // The table is asked before the font, so an unknown name is warned of even when no font was
    // loaded.
    const auto code = SymbolTable::codePoint(name.toStdString());
    if (!code) {
        if (warned_.insert(name).second)
            qWarning("Unknown symbol \"%s\": drawn as a placeholder", qPrintable(name));
        return {};
    }
    if (family_.isEmpty())
        return {};
    const char32_t c = *code;
    return QString::fromUcs4(&c, 1);
}

} // namespace velmora
