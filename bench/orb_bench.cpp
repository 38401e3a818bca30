// The Siri orb's loop, run by hand: build/bench/orb_bench [runs]
// One loop of 288 pictures at size 28 on a display of scale 2 (168-pixel pictures), rendered on the
// loops' one worker, from the request to its arrival on the main thread, against the goal of
// 1.5 s and 35 MB; then a second request for it (which must find it kept), and one still picture
// (what the player draws on the main thread). The floor is making and clearing the loop's 288
// pictures without drawing anything.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QEventLoop>
#include <QTimer>

#include "percentiles.hpp"
#include "picture_bench.hpp"
#include "ui/kit/orb_frame.hpp"
#include "ui/kit/orb_loops.hpp"

namespace {

using namespace velmora;
using bench::Clock;
using bench::cpuMs;
using bench::msSince;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    constexpr double size = 28;
    constexpr double scale = 2;
    const int side = Orb::bitmapSide(size, scale);

    bench::printLoad();
    std::printf("Orb loop %s: %d pictures of %d px, %d runs\n", qPrintable(Orb::loopKey(size, scale)), Orb::frameCount,
                side, runs);

    std::vector<double> floor;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        std::vector<QImage> frames;
        for (int i = 0; i < Orb::frameCount; ++i) {
            frames.emplace_back(side, side, QImage::Format_ARGB32_Premultiplied);
            frames.back().fill(Qt::transparent);
        }
        floor.push_back(msSince(t0));
    }

    std::vector<double> loop;
    std::vector<double> loopCpu;
    std::vector<double> again;
    double megabytes = 0;
    std::size_t pictures = 0;
    for (int r = 0; r < runs; ++r) {
        OrbLoops loops(nullptr);
        QEventLoop wait;
        bool arrived = false;
        QObject::connect(&loops, &OrbLoops::ready, &wait, [&] {
            arrived = true;
            wait.quit();
        });
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        const auto t0 = Clock::now();
        const double c0 = cpuMs();
        loops.loop(size, scale);
        wait.exec();
        loopCpu.push_back(cpuMs() - c0);
        if (!arrived) {
            std::printf("the loop did not arrive within a minute\n");
            return 1;
        }
        loop.push_back(msSince(t0));
        const auto t1 = Clock::now();
        const auto frames = loops.loop(size, scale);
        again.push_back(msSince(t1) * 1000);
        megabytes = 0;
        for (const QImage& f : *frames)
            megabytes += double(f.sizeInBytes()) / (1024.0 * 1024.0);
        pictures = frames->size();
    }

    std::vector<double> still;
    for (int r = 0; r < runs * 10; ++r) {
        const auto t0 = Clock::now();
        const QImage picture = Orb::renderFrame(size, Orb::stillTime, Orb::renderScale(size, scale));
        still.push_back(msSince(t0));
    }

    const auto f = bench::percentiles(floor);
    const auto l = bench::percentiles(loop);
    const auto lc = bench::percentiles(loopCpu);
    const auto a = bench::percentiles(again);
    const auto s = bench::percentiles(still);
    std::printf("  floor: 288 cleared pictures   median %8.1f ms  p99 %8.1f ms\n", f.median, f.p99);
    std::printf("  one loop on the worker        median %8.1f ms  p99 %8.1f ms  goal <= 1500 ms: median %s, p99 %s\n",
                l.median, l.p99, l.median <= 1500 ? "met" : "missed", l.p99 <= 1500 ? "met" : "missed");
    std::printf("    (processor time, all threads: median %.1f ms)\n", lc.median);
    std::printf("  its pictures                  %zu, %.1f MB  goal <= 35 MB: %s\n", pictures, megabytes,
                megabytes <= 35 ? "met" : "missed");
    std::printf("  a second request (kept)       median %8.2f us  p99 %8.2f us\n", a.median, a.p99);
    std::printf("  one still picture             median %8.2f ms  p99 %8.2f ms\n", s.median, s.p99);
    return 0;
}
