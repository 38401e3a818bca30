// The home page with a full activity list, run by hand: build/bench/home_bench [runs [record]]
// A set-up model over the scripted host whose activity holds 1,000 records (the page lists the
// newest 200), in a 760 by 900 window. Two figures against their goals, each beside a floor
// measured in the same run:
//   open    the page made, laid out and first drawn (goal 150 ms); floor: an empty page the same way
//   record  one new record read by a refresh until the frame showing it as the top row is out, in
//           main-thread processor time (goal 16 ms); floor: a refresh that finds nothing new, with a
//           frame the same way; beside it the refresh alone (the model and the rows' change, before
//           layout and drawing)
// Frames are the window's own: its render loop lays out, draws what changed and hands the frame on
// (frameSwapped). With the software renderer (the default here: offscreen) the drawing runs on
// the main thread; with a GPU scene graph under the threaded render loop it runs on the render
// thread and the main thread only lays out and hands the scene over:
//   xvfb-run -s "-screen 0 1280x1024x24" env HOME_BENCH_GPU=1 QT_QPA_PLATFORM=xcb \
//       QSG_RENDER_LOOP=threaded build/bench/home_bench
// "record grabbed" repaints the whole window into a new image instead (grabWindow), the way the
// figure was first measured.
// The page shows the rows of its first screen at once and the rest a step a frame after; "open"
// ends with the first frame.
// The model's refresh runs on the main thread here; with the gateway host the database read is a
// worker's.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "percentiles.hpp"
#include "picture_bench.hpp"
#include "ui/kit/view_engine.hpp"
#include "ui/model_world.hpp"
#include "ui/pages/model_view.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {

using namespace velmora;
using bench::Clock;
using bench::msSince;

const int records = std::getenv("HOME_BENCH_RECORDS") ? std::atoi(std::getenv("HOME_BENCH_RECORDS")) : 1000;
constexpr double openGoalMs = 150;
constexpr double recordGoalMs = 16;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Questions and answers of the lengths people use: a line, a paragraph, now and then a long one.
ActivityRecord record(int n, double at)
{
    static const char* questions[] = {"What should I cook tonight?", "Is it going to rain tomorrow in the hills?",
                                      "Remind me what the capital of Australia is",
                                      "How long do I boil an egg for a soft yolk?"};
    static const std::string answers[] = {
        "Canberra.",
        "About six minutes from boiling water, then straight into cold water so it stops cooking.",
        std::string("Here is a longer answer that needs more than three lines on the page. ") +
            "It goes on about the weather, the hills, the wind from the west and what to take along, " +
            "and then it adds a little more so that the row can be folded and unfolded by the user.",
    };
    ActivityRecord r;
    char id[17];
    std::snprintf(id, sizeof id, "%016x", n);
    r.id = id;
    r.at = at;
    r.durationMs = 3000 + n % 4000;
    r.replyMs = 2500 + n % 3000;
    r.tokenId = "a1b2c3d4e5f6";
    r.label = "Ask velmora";
    r.mode = "single";
    r.botKey = "velmora";
    r.botName = "velmora";
    r.question = questions[n % 4];
    r.spoken = answers[n % 3];
    r.outcome = n % 17 == 0 ? "refused" : "answered";
    return r;
}

struct Sample {
    std::vector<double> wall;
    std::vector<double> cpu;
};

void print(const char* what, const Sample& s, double goal)
{
    const auto w = bench::percentiles(s.wall);
    const auto c = bench::percentiles(s.cpu);
    std::printf("%-14s wall median %7.2f ms  p99 %7.2f ms | main-thread cpu median %7.2f ms  p99 %7.2f ms",
                what, w.median, w.p99, c.median, c.p99);
    if (goal > 0)
        std::printf("  (goal %.0f ms)", goal);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const bool gpu = qEnvironmentVariableIntValue("HOME_BENCH_GPU") == 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!gpu && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    ViewEngine::pinForTests();
    if (gpu) {
        // Back from the software scene graph the fonts' pinning asks for.
        QQuickWindow::setSceneGraphBackend(QString());
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    test::ModelWorld world;
    auto& script = *world.script;
    script.credential = Credential{"sk-bench", CredentialSource::saved};
    script.access = AcceptedState::ok;
    Bot bot;
    bot.key = "velmora";
    bot.name = "velmora";
    bot.sessionId = "101";
    script.bots = {bot};
    TokenInfo token;
    token.id = "a1b2c3d4e5f6";
    token.label = "Ask velmora";
    token.bots = {BotGrant{"velmora", "101"}};
    token.kind = TokenKind::ask;
    token.state = TokenState::active;
    script.tokens = {token};
    script.status.awake = true;
    script.status.textHistory = true;
    const double now = FileUtil::nowMs();
    for (int i = 0; i < records; ++i)
        script.activity.push_back(record(records - i, now - 60000.0 * i));
    world.make();
    ModelView::instance()->attach(*world.model);
    test::await(world.model->launch());

    QQmlEngine engine;
    ViewEngine::prepare(engine);
    QQuickWindow window;
    window.resize(760, 900);
    window.show();
    QQmlComponent home(&engine, QUrl(QStringLiteral("qrc:/Velmora/pages/HomePage.qml")));
    QQmlComponent blank(&engine);
    blank.setData("import QtQuick\nItem { implicitHeight: 100 }\n", QUrl());
    if (!home.isReady() || !blank.isReady()) {
        std::fprintf(stderr, "home_bench: %s%s\n", qPrintable(home.errorString()), qPrintable(blank.errorString()));
        return 1;
    }

    // Frames handed on by the window's render loop (counted on the render thread, if it has one).
    std::atomic<int> frames{0};
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::DirectConnection);
    const auto nextFrame = [&] {
        const int seen = frames;
        window.update();
        if (!test::spinUntil([&] { return frames > seen; }, 10000))
            std::fprintf(stderr, "home_bench: no frame came\n");
    };
    nextFrame();

    bench::printLoad();
    std::printf("Home page, %d activity records (%zu listed), %d runs, %s\n", records,
                world.model->activity().size(), runs,
                gpu ? "GPU scene graph (drawing on the render thread where the loop is threaded)"
                    : "software renderer (drawing on the main thread)");

    const auto open = [&](QQmlComponent& component, Sample& sample) -> QQuickItem* {
        const auto t0 = Clock::now();
        const double c0 = threadCpuMs();
        auto* item = qobject_cast<QQuickItem*>(component.create());
        item->setParentItem(window.contentItem());
        item->setWidth(720);
        nextFrame();
        sample.cpu.push_back(threadCpuMs() - c0);
        sample.wall.push_back(msSince(t0));
        return item;
    };
    const auto close = [&](QQuickItem* item) {
        delete item;
        test::spinFor(5);
    };

    // "record" as the second argument leaves out the opening runs (for a profiler).
    const bool openRuns = !(argc > 2 && std::string(argv[2]) == "record");
    Sample openFloor, openHome;
    for (int r = 0; openRuns && r < runs; ++r) {
        close(open(blank, openFloor));
        close(open(home, openHome));
    }

    Sample first;
    QQuickItem* page = open(home, first);
    // The rows past the first screen arrive a step a frame; the new record comes to a full list.
    test::spinFor(2000);
    int next = records + 1;
    Sample recordFloor, recordHome, recordFloorRead, recordHomeRead, recordGrabbed, recordGrabbedFloor;
    const auto refresh = [&](bool add, bool grab, Sample& sample, Sample* read) {
        const auto t0 = Clock::now();
        const double c0 = threadCpuMs();
        if (add)
            script.activity.insert(script.activity.begin(), record(next++, FileUtil::nowMs()));
        test::await(world.model->refresh());
        if (read) {
            read->cpu.push_back(threadCpuMs() - c0);
            read->wall.push_back(msSince(t0));
        }
        if (grab)
            window.grabWindow();
        else
            nextFrame();
        sample.cpu.push_back(threadCpuMs() - c0);
        sample.wall.push_back(msSince(t0));
    };
    for (int r = 0; r < runs; ++r) {
        refresh(false, false, recordFloor, &recordFloorRead);
        refresh(true, false, recordHome, &recordHomeRead);
    }
    // The grabbed figures only with the software renderer, where a grab is drawn on the main thread too.
    for (int r = 0; !gpu && r < runs; ++r) {
        refresh(false, true, recordGrabbedFloor, nullptr);
        refresh(true, true, recordGrabbed, nullptr);
    }
    if (world.model->activity().front().id != record(next - 1, 0).id)
        std::fprintf(stderr, "home_bench: the last record is not listed first\n");
    delete page;

    print("open floor", openFloor, 0);
    print("open", openHome, openGoalMs);
    print("record floor", recordFloor, 0);
    print("record", recordHome, recordGoalMs);
    // The same without the drawing: the refresh with the rows' change, before layout and paint.
    print("  read floor", recordFloorRead, 0);
    print("  read", recordHomeRead, 0);
    if (!gpu) {
        print("grabbed floor", recordGrabbedFloor, 0);
        print("record grabbed", recordGrabbed, 0);
    }
    world.end();
    return 0;
}
