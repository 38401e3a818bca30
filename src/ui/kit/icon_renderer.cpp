/*
 * Provides the icon as a window icon and as a set of PNG files. For the window, applyDockImage()
 * asks one process-wide DockImages, which tries the bundled picture, then the drawn one, and keeps
 * the result per style; with no image the current icon stays. The file set is drawn afresh at each
 * size, and failures there are thrown.
 */
#include "ui/kit/icon_renderer.hpp"

#include <system_error>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include "ui/kit/icon_art.hpp"

namespace velmora::IconRenderer {

DockImages::DockImages(Source bundled, Source drawn) : bundled_(std::move(bundled)), drawn_(std::move(drawn)) {}

QImage DockImages::image(AppIcon style)
{
    if (const auto kept = kept_.find(style); kept != kept_.end())
        return kept->second;
    QImage image = bundled_(style);
    if (image.isNull())
        image = drawn_(style);
    if (!image.isNull())
        kept_.emplace(style, image);
    return image;
}

QImage bundledImage(AppIcon style)
{
    const QString file = QStringLiteral(":/icons/%1.png").arg(QString::fromUtf8(resource(style)));
    // A file that exists but cannot be decoded also gives a null image, so the drawn icon takes
    // over.
    return QFile::exists(file) ? QImage(file) : QImage();
}

QImage drawnImage(AppIcon style)
{
    return IconArt::render(style, 1024);
}

QImage dockImage(AppIcon style)
{
    // Built on the first call; its map has no lock, hence the main thread only.
    static DockImages images(&bundledImage, &drawnImage);
    return images.image(style);
}

void applyDockImage(AppIcon style)
{
    const QImage image = dockImage(style);
    if (!image.isNull())
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

QString SetFile::name() const
{
    return QStringLiteral("icon_%1x%1%2.png").arg(points).arg(scale == 2 ? QStringLiteral("@2x") : QString());
}

void render(const std::filesystem::path& folder, AppIcon style)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw IconSetError("cannot create the folder " + folder.string() + ": " + error.message());
    for (const SetFile& file : setFiles) {
        const QImage image = IconArt::render(style, file.pixels());
        if (image.isNull())
            throw IconSetError("cannot render the icon " + std::to_string(file.pixels()) + " pixels wide");
        // Encoded in memory first, so a failed encoding leaves an existing file untouched; opening
        // it below truncates it.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG") || png.isEmpty())
            throw IconSetError("cannot encode the icon " + std::to_string(file.pixels()) + " pixels wide as PNG");
        const std::filesystem::path path = folder / file.name().toStdString();
        QFile out(QString::fromStdString(path.string()));
        // A short write counts as a failure, and flush() brings out errors that buffering would
        // otherwise hide until the file closes.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(png) != png.size() || !out.flush())
            throw IconSetError("cannot write " + path.string() + ": " + out.errorString().toStdString());
    }
}

} // namespace velmora::IconRenderer
