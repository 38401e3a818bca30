#pragma once

#include <QString>

class QQmlEngine;

// Setting up an engine for the Velmora module, and the repeatable picture that view tests and
// screenshots need.
namespace velmora::ViewEngine {

// Lets `engine` find the module Velmora in the program's resources (qrc:/Velmora). The program
// itself links velmora_views_plugin and says Q_IMPORT_QML_PLUGIN(VelmoraPlugin).
void prepare(QQmlEngine& engine);

// The program's font: the desktop's family at 13 pixels, the size of a row's text, which every
// text without a size of its own takes. Call once the application object exists.
void setInterfaceFont();

// For tests and screenshots: draws with Qt Quick's software renderer and pins the fonts (DejaVu
// Sans, then Noto Sans CJK in the variant of `lang`, a language code such as "ja" or "zh-Hant"),
// so that pictures and text metrics are the same on every machine. Call once the application
// object exists and before any window is made.
void pinForTests(const QString& lang = {});

} // namespace velmora::ViewEngine
