/*
 * Sets up what views need before they load: the import path of an engine, the application font
 * and, for tests, the renderer.
 */
#include "ui/kit/view_engine.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace velmora::ViewEngine {

void prepare(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

void setInterfaceFont()
{
    // Starts from the current font, so only its size changes.
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

void pinForTests(const QString& lang)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Stays in use for "ja", an empty code and any code not matched exactly below, such as plain
    // "zh".
    QString cjk = QStringLiteral("Noto Sans CJK JP");
    if (lang == QLatin1String("ko"))
        cjk = QStringLiteral("Noto Sans CJK KR");
    else if (lang == QLatin1String("zh-Hans"))
        cjk = QStringLiteral("Noto Sans CJK SC");
    else if (lang == QLatin1String("zh-Hant"))
        cjk = QStringLiteral("Noto Sans CJK TC");
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), cjk});
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

} // namespace velmora::ViewEngine
