#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>

#include <QImage>
#include <QString>

#include "core/error.hpp"
#include "ui/icon_choice.hpp"

// The application icon as images: the window's icon (what the Dock shows elsewhere) and the icon
// sets written as PNG files.
namespace velmora::IconRenderer {

// One image per style, made on its first request and kept: the application's own picture of the
// style when it ships one, else one drawn. When neither gives an image nothing is kept, and the
// next request tries again.
class DockImages {
public:
    using Source = std::function<QImage(AppIcon)>;
    DockImages(Source bundled, Source drawn);

    QImage image(AppIcon style);

private:
    Source bundled_;
    Source drawn_;
    std::map<AppIcon, QImage> kept_;
};

// The picture of a style among the application's resources (":/icons/Velmora.png", ...); null
// when it ships none.
QImage bundledImage(AppIcon style);
// The icon art drawn 1024 pixels wide at scale 1.
QImage drawnImage(AppIcon style);
// The process's images (main thread).
QImage dockImage(AppIcon style);
// Makes the style's image the icon of the application's windows.
void applyDockImage(AppIcon style);

// An icon set: ten PNG files, the point sizes 16, 32, 128, 256 and 512 at scales 1 and 2.
struct SetFile {
    int points;
    int scale;
    int pixels() const { return points * scale; }
    // "icon_16x16.png", "icon_16x16@2x.png": always the point size.
    QString name() const;
};
inline constexpr std::array<SetFile, 10> setFiles{{
    {16, 1}, {16, 2}, {32, 1}, {32, 2}, {128, 1}, {128, 2}, {256, 1}, {256, 2}, {512, 1}, {512, 2},
}};

class IconSetError : public Error {
public:
    using Error::Error;
};

// Writes the set of `style` into `folder`, making it and its parents when missing and overwriting
// files there. Throws IconSetError at the first failure; files written before it stay.
void render(const std::filesystem::path& folder, AppIcon style);

} // namespace velmora::IconRenderer
