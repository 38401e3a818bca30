// The velmora program measured from outside, as a user starts it (run by hand, offscreen):
//   - start to its first painted frame, and to its gateway answering /v1/health, against a bare
//     Qt Quick window of the same size started the same way (the floor: process, Qt and a frame);
//   - the window closed, tray only, gateway idle: Qt timer events on the main thread and the
//     wake-ups of all threads (context switches) over 10 s, and the resident memory;
//   - the window open on the home page: the resident memory.
// Each figure beside its goal; medians and p99 over the runs. The developer port 18787 must be free.
// Usage: app_program_bench [starts]        (default 20)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "app/app_delegate.hpp"
#include "app/entry.hpp"
#include "app/main_window.hpp"
#include "child_process.hpp"
#include "percentiles.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"
#include "ui/model/app_model.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velmora;
using bench::Child;

constexpr int idleSeconds = 10;
constexpr int settleMs = 3000;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Counts the timer events the main thread delivers.
class TimerCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

// After `settleMs`, says "settled"; then counts timer events for `idleSeconds` and says "timers N".
void settleThenCount()
{
    auto* counter = new TimerCount;
    QTimer::singleShot(settleMs, [counter] {
        std::cout << "settled" << std::endl;
        QCoreApplication::instance()->installEventFilter(counter);
        // One timer of our own ends the count; it is not counted.
        QTimer::singleShot(idleSeconds * 1000, [counter] {
            QCoreApplication::instance()->removeEventFilter(counter);
            std::cout << "timers " << counter->count - 0 << std::endl;
        });
    });
}

// A bare window of the program's size: the floor.
int floorChild(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1060; height: 760; visible: true; color: \"white\" }");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { std::cout << "first-frame" << std::endl; },
                     Qt::SingleShotConnection);
    settleThenCount();
    return app.exec();
}

// The program with its window closed once the gateway runs (`closed`), or left open.
int programChild(int argc, char** argv, bool closed)
{
    return Entry::run(argc, argv, [closed](AppDelegate& app) {
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&app, poll, closed] {
            const auto& status = app.model().status();
            if (!app.model().loaded() || !status || !status->running)
                return;
            poll->stop();
            poll->deleteLater();
            if (closed)
                app.window().window()->close();
            settleThenCount();
        });
        poll->start(20);
    });
}

long statusField(const std::string& file, const char* name)
{
    std::ifstream in(file);
    for (std::string row; std::getline(in, row);)
        if (row.rfind(name, 0) == 0)
            return std::stol(row.substr(std::strlen(name)));
    return 0;
}

// Context switches of every thread of `pid`: each is a wake-up.
long wakeups(pid_t pid)
{
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : fs::directory_iterator(tasks)) {
        const std::string status = (entry.path() / "status").string();
        total += statusField(status, "voluntary_ctxt_switches:") + statusField(status, "nonvoluntary_ctxt_switches:");
    }
    return total;
}

bool healthy(CURL* curl)
{
    long code = 0;
    return curl_easy_perform(curl) == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
           code == 200;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// The next line that starts with `line`; a program's own "first-frame" report is passed over
// where another line is awaited (every program child reports its first frame).
std::string expect(Child& child, const std::string& line)
{
    std::string got = child.line();
    while (got == "first-frame" && line != "first-frame")
        got = child.line();
    if (got.rfind(line, 0) != 0)
        throw std::runtime_error("expected \"" + line + "\", got \"" + got + "\"");
    return got.substr(line.size());
}

void line(const char* what, const bench::Percentiles& p, const bench::Percentiles& floor, const char* unit, double goal)
{
    std::printf("%-34s median %7.1f %s  p99 %7.1f %s  (floor: median %6.1f, p99 %6.1f)  goal <= %.0f %s: %s\n", what,
                p.median, unit, p.p99, unit, floor.median, floor.p99, goal, unit, p.median <= goal ? "met" : "NOT met");
}

} // namespace

static int measure(int starts);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return floorChild(argc, argv);
    if (argc > 1 && (std::strcmp(argv[1], "--closed") == 0 || std::strcmp(argv[1], "--open") == 0)) {
        const bool closed = std::strcmp(argv[1], "--closed") == 0;
        std::vector<char*> args{argv[0]};
        args.insert(args.end(), argv + 2, argv + argc);
        return programChild(static_cast<int>(args.size()), args.data(), closed);
    }

    try {
        return measure(argc > 1 ? std::stoi(argv[1]) : 20);
    } catch (const std::exception& e) {
        // Unwound, so every child started so far is stopped and frees the developer port.
        std::cerr << "app_program_bench: " << e.what() << std::endl;
        return 1;
    }
}

static int measure(int starts)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string program = (self.parent_path().parent_path() / "src" / "app" / "velmora").string();
    test::TempDir dir;
    test::FakeBdk fake;
    fake.setAnswer(test::FakeBdk::Answer{});
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("VELMORA_REPORT_START", "1", 1);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);

    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:18787/v1/health");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 1000L);

    // Start: to the first frame and to a healthy gateway, each run on a fresh data folder.
    std::vector<double> frameMs, healthMs, floorMs;
    for (int i = 0; i < starts; ++i) {
        auto t0 = Clock::now();
        {
            Child floor({self.string(), "--floor"});
            expect(floor, "first-frame");
            floorMs.push_back(msSince(t0));
        }
        const fs::path root = dir / ("start-" + std::to_string(i));
        t0 = Clock::now();
        Child app({program, "--dev", "--dev-home", root.string()});
        double health = 0;
        while (!healthy(curl)) {
            if (msSince(t0) > 20000)
                throw std::runtime_error("the gateway did not answer");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        health = msSince(t0);
        expect(app, "first-frame");
        frameMs.push_back(msSince(t0));  // read after the health: at most later than painted, never earlier
        healthMs.push_back(health);
        app.stop();
    }
    const auto floors = bench::percentiles(floorMs);
    line("start to first painted frame", bench::percentiles(frameMs), floors, "ms", 600);
    line("start to /v1/health answering", bench::percentiles(healthMs), floors, "ms", 800);

    // Idle: the window closed (tray only) or open on the home page, on a set-up folder.
    const auto idle = [&](const char* mode, const std::string& root, std::vector<double>& rss, std::vector<double>* timers,
                          std::vector<double>* wakes) {
        Child app({self.string(), mode, "--dev", "--dev-home", root, "--bdk-base-url", fake.baseURL(), "--dev-seed",
                   "activity", "--dev-page", "home"});
        expect(app, "settled");
        const long before = wakeups(app.pid);
        const std::string count = expect(app, "timers ");
        const long after = wakeups(app.pid);
        rss.push_back(static_cast<double>(app.rssKiB()) / 1024.0);
        if (timers)
            timers->push_back(std::stod(count));
        if (wakes)
            wakes->push_back(static_cast<double>(after - before));
        app.stop();
    };
    std::vector<double> closedRss, closedTimers, closedWakes, openRss, floorRss, floorTimers, floorWakes;
    for (int i = 0; i < 3; ++i) {
        const std::string root = (dir / ("idle-" + std::to_string(i))).string();
        idle("--closed", root, closedRss, &closedTimers, &closedWakes);
        idle("--open", root, openRss, nullptr, nullptr);
        Child floor({self.string(), "--floor"});
        expect(floor, "first-frame");
        expect(floor, "settled");
        const long before = wakeups(floor.pid);
        floorTimers.push_back(std::stod(expect(floor, "timers ")));
        floorWakes.push_back(static_cast<double>(wakeups(floor.pid) - before));
        floorRss.push_back(static_cast<double>(floor.rssKiB()) / 1024.0);
        floor.stop();
    }
    const double seconds = idleSeconds;
    for (auto* v : {&closedTimers, &closedWakes, &floorTimers, &floorWakes})
        for (double& x : *v)
            x /= seconds;
    line("tray only: Qt timer events", bench::percentiles(closedTimers), bench::percentiles(floorTimers), "/s", 1);
    const auto w = bench::percentiles(closedWakes);
    const auto fw = bench::percentiles(floorWakes);
    std::printf("%-34s median %7.1f /s  p99 %7.1f /s  (floor: median %6.1f, p99 %6.1f)  (all threads, for reference)\n",
                "tray only: thread wake-ups", w.median, w.p99, fw.median, fw.p99);
    line("tray only: resident memory", bench::percentiles(closedRss), bench::percentiles(floorRss), "MB", 120);
    line("window on home: resident memory", bench::percentiles(openRss), bench::percentiles(floorRss), "MB", 180);
    curl_easy_cleanup(curl);
    return 0;
}
