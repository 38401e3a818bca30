// velmora-iconset: writes the application icon's set of ten PNG files for one style.
//   velmora-iconset FOLDER [glow|black|white]
// The build runs it for the icon installed into the hicolor theme. Exits 1 when the set cannot be
// written, 2 on a bad command line.

#include <cstdio>
#include <string>

#include <QGuiApplication>

#include "ui/icon_choice.hpp"
#include "ui/kit/icon_renderer.hpp"

int main(int argc, char** argv)
{
    using namespace velmora;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: velmora-iconset FOLDER [glow|black|white]\n");
        return 2;
    }
    const std::optional<AppIcon> style = appIconFrom(argc == 3 ? argv[2] : "glow");
    if (!style) {
        std::fprintf(stderr, "velmora-iconset: unknown style %s\n", argv[2]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        IconRenderer::render(argv[1], *style);
    } catch (const IconRenderer::IconSetError& e) {
        std::fprintf(stderr, "velmora-iconset: %s\n", e.what());
        return 1;
    }
    return 0;
}
