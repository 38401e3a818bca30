// Brand pictures, run by hand: build/bench/brand_bench [runs]
// paintMark in the glow style (which paints the glow field under the glyph) and paintGlow alone at
// 1024 pixels, against the goal of 30 ms for both; the floor is clearing and filling a 1024-pixel
// image, the least any picture of that size costs. Then one icon set of ten PNG files written to a
// temporary folder, against the goal of 1 s; its floor is encoding and writing ten cleared images
// of the same sizes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "percentiles.hpp"
#include "picture_bench.hpp"
#include "ui/kit/glow_field.hpp"
#include "ui/kit/icon_renderer.hpp"
#include "ui/kit/mark_drawing.hpp"

namespace {

using namespace velmora;
using bench::Clock;
using bench::cpuMs;
using bench::msSince;

constexpr int side = 1024;

struct Sample {
    bench::Percentiles wall;
    bench::Percentiles cpu;  // the process's, Qt's painting threads included
};

// Milliseconds per run of `paint` onto a fresh transparent 1024-pixel image.
Sample measure(int runs, const std::function<void(QPainter&)>& paint)
{
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(painter);
        }
        ms.push_back(msSince(t0));
        cpu.push_back(cpuMs() - c0);
    }
    return {bench::percentiles(ms), bench::percentiles(cpu)};
}

void report(const char* what, const Sample& s, double goal = 0)
{
    std::printf("  %-32s median %7.2f ms  p99 %7.2f ms  (cpu median %7.2f ms)", what, s.wall.median, s.wall.p99,
                s.cpu.median);
    if (goal > 0)
        std::printf("  goal <= %.0f ms: median %s, p99 %s", goal, s.wall.median <= goal ? "met" : "missed",
                    s.wall.p99 <= goal ? "met" : "missed");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

    bench::printLoad();
    std::printf("Mark and glow at %d px, %d runs each\n", side, runs);
    report("floor: fill", measure(runs, [](QPainter& p) { p.fillRect(0, 0, side, side, Qt::black); }));
    report("paintGlow", measure(runs, [](QPainter& p) { Glow::paintGlow(p, side, GlowFrame::current()); }));
    report("paintMark glow (with its glow)",
           measure(runs, [](QPainter& p) { Mark::paintMark(p, side, {}, 1, AppIcon::glow); }), 30);
    report("paintMark black", measure(runs, [](QPainter& p) { Mark::paintMark(p, side, {}, 1, AppIcon::black); }));
    report("paintMark white", measure(runs, [](QPainter& p) { Mark::paintMark(p, side, {}, 1, AppIcon::white); }));

    std::printf("Icon set (ten PNG files), %d runs\n", std::max(3, runs / 10));
    QTemporaryDir dir;
    std::vector<double> floorSet;
    std::vector<double> set;
    for (int i = 0; i < std::max(3, runs / 10); ++i) {
        const auto t0 = Clock::now();
        for (const auto& file : IconRenderer::setFiles) {
            QImage blank(file.pixels(), file.pixels(), QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            blank.save(dir.filePath(QStringLiteral("blank_") + file.name()), "PNG");
        }
        floorSet.push_back(msSince(t0));
        const auto t1 = Clock::now();
        IconRenderer::render(dir.filePath(QStringLiteral("Velmora.iconset")).toStdString(), AppIcon::glow);
        set.push_back(msSince(t1));
    }
    const auto f = bench::percentiles(floorSet);
    const auto s = bench::percentiles(set);
    std::printf("  %-32s median %7.2f ms  p99 %7.2f ms\n", "floor: ten cleared PNG files", f.median, f.p99);
    std::printf("  %-32s median %7.2f ms  p99 %7.2f ms  goal <= 1000 ms: median %s, p99 %s\n", "render(into, glow)",
                s.median, s.p99, s.median <= 1000 ? "met" : "missed", s.p99 <= 1000 ? "met" : "missed");
    return 0;
}
