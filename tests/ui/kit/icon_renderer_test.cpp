#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "ui/kit/icon_art.hpp"
#include "ui/kit/icon_renderer.hpp"
#include "ui/kit/pictures.hpp"

namespace velmora {
namespace {

using test::at;

TEST(IconArt, PlacesTheMarkInTheMiddleWithAShadowBelow)
{
    for (const auto& [size, mark, shadow] : {std::tuple{1024.0, 824.0, 10.0}, {512.0, 412.0, 5.0}, {64.0, 51.5, 0.625}}) {
        EXPECT_DOUBLE_EQ(IconArt::markSize(size), mark) << size;
        EXPECT_DOUBLE_EQ(IconArt::shadowRadius(size), shadow) << size;
        EXPECT_DOUBLE_EQ(IconArt::shadowDrop(size), shadow) << size;
    }
    const QImage icon = IconArt::render(AppIcon::black, 1024);
    ASSERT_EQ(icon.size(), QSize(1024, 1024));
    EXPECT_EQ(icon.devicePixelRatio(), 1);
    // The mark spans 100 to 924; its corners are cut, and its shadow falls below it.
    EXPECT_EQ(at(icon, 101, 101).alpha(), 0);
    EXPECT_EQ(at(icon, 512, 512), QColor(Qt::black));
    EXPECT_GT(at(icon, 512, 930).alpha(), 20);
    EXPECT_GT(at(icon, 512, 930).alpha(), at(icon, 512, 94).alpha() + 20);
    EXPECT_EQ(at(icon, 512, 1020).alpha(), 0);
    // The glyph's colour per style: the left eye's middle, 21 × 35 mark units into the mark.
    const double u = 824.0 / 54;
    for (const auto& [style, glyph] : {std::pair{AppIcon::glow, Qt::white}, {AppIcon::black, Qt::white}, {AppIcon::white, Qt::black}})
        EXPECT_EQ(at(IconArt::render(style, 1024), 100 + 21 * u, 100 + 35 * u), QColor(glyph)) << rawValue(style);
}

// A source that counts its calls and gives what the test says.
struct CountingSource {
    int calls = 0;
    QImage result;
    IconRenderer::DockImages::Source source()
    {
        return [this](AppIcon) {
            ++calls;
            return result;
        };
    }
};

TEST(DockImages, KeepsOneImagePerStyleAndRetriesOnlyWhatFailed)
{
    CountingSource bundled;
    CountingSource drawn;
    drawn.result = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    IconRenderer::DockImages images(bundled.source(), drawn.source());

    const QImage first = images.image(AppIcon::glow);
    const QImage again = images.image(AppIcon::glow);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    EXPECT_EQ(bundled.calls, 1);
    EXPECT_EQ(drawn.calls, 1);

    // A bundled picture is kept like a drawn one, and nothing is drawn for it.
    bundled.result = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(images.image(AppIcon::black).size(), QSize(4, 4));
    images.image(AppIcon::black);
    EXPECT_EQ(bundled.calls, 2);
    EXPECT_EQ(drawn.calls, 1);

    // Neither gives an image: nothing is kept, and the next request tries both again.
    bundled.result = {};
    drawn.result = {};
    EXPECT_TRUE(images.image(AppIcon::white).isNull());
    EXPECT_TRUE(images.image(AppIcon::white).isNull());
    EXPECT_EQ(bundled.calls, 4);
    EXPECT_EQ(drawn.calls, 3);
    EXPECT_EQ(images.image(AppIcon::glow).cacheKey(), first.cacheKey());
}

TEST(DockImages, WithoutABundledPictureTheDrawnOneIs1024PixelsAtScale1)
{
    EXPECT_TRUE(IconRenderer::bundledImage(AppIcon::glow).isNull());
    const QImage image = IconRenderer::dockImage(AppIcon::glow);
    EXPECT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(image.devicePixelRatio(), 1);
    EXPECT_EQ(IconRenderer::dockImage(AppIcon::glow).cacheKey(), image.cacheKey());
}

TEST(IconSet, WritesTenFilesNamedByPointSize)
{
    test::TempDir dir;
    const auto folder = dir / "a" / "b" / "Velmora.iconset";
    IconRenderer::render(folder, AppIcon::glow);
    const std::pair<const char*, int> expected[] = {
        {"icon_16x16.png", 16},     {"icon_16x16@2x.png", 32},   {"icon_32x32.png", 32},
        {"icon_32x32@2x.png", 64},  {"icon_128x128.png", 128},   {"icon_128x128@2x.png", 256},
        {"icon_256x256.png", 256},  {"icon_256x256@2x.png", 512}, {"icon_512x512.png", 512},
        {"icon_512x512@2x.png", 1024},
    };
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 10);
    for (const auto& [name, pixels] : expected) {
        const QImage image(QString::fromStdString((folder / name).string()));
        EXPECT_EQ(image.size(), QSize(pixels, pixels)) << name;
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
    }
    // Again into the same folder: the files are overwritten.
    std::ofstream(folder / "icon_16x16.png") << "not a picture";
    IconRenderer::render(folder, AppIcon::white);
    EXPECT_EQ(QImage(QString::fromStdString((folder / "icon_16x16.png").string())).size(), QSize(16, 16));
}

TEST(IconSet, StopsAtTheFirstFailureAndKeepsWhatItWrote)
{
    test::TempDir dir;
    // A regular file where the folder should be: nothing is written.
    std::ofstream(dir / "taken") << "x";
    EXPECT_THROW(IconRenderer::render(dir / "taken", AppIcon::glow), IconRenderer::IconSetError);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "taken"));

    // A folder in the place of the fifth file: the four before it are written, nothing after it.
    const auto folder = dir / "set";
    std::filesystem::create_directories(folder / "icon_128x128.png");
    try {
        IconRenderer::render(folder, AppIcon::glow);
        ADD_FAILURE() << "no error";
    } catch (const IconRenderer::IconSetError& e) {
        EXPECT_NE(std::string(e.what()).find("icon_128x128.png"), std::string::npos) << e.what();
    }
    for (const char* written : {"icon_16x16.png", "icon_16x16@2x.png", "icon_32x32.png", "icon_32x32@2x.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / written)) << written;
    EXPECT_FALSE(std::filesystem::exists(folder / "icon_128x128@2x.png"));
}

} // namespace
} // namespace velmora
