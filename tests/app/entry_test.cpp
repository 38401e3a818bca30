// The velmora program's entry as a user or a script meets it: its exit statuses and outputs, the
// one-shot modes, a data folder it cannot use, a second start, and stopping by signal.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "core/store/file_lock.hpp"
#include "support/child_program.hpp"
#include "support/temp_dir.hpp"
#include "ui/l10n.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Program;
using test::TempDir;

std::vector<std::string> command(std::vector<std::string> args)
{
    args.insert(args.begin(), VELMORA_PROGRAM);
    return args;
}

int countLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Entry, ABadCommandLineSaysSoInOneLineAndExits2)
{
    TempDir dir;
    const std::vector<std::vector<std::string>> lines{
        {"--render-icon"},
        {"--dev-page", "home"},
        {"--dev", "--dev-lang", "xx"},
        {"--dev", "--dev-home", (dir.path() / "root").string(), "--bdk-base-url", "https://example.com"},
    };
    for (const auto& args : lines) {
        Program p(command(args), dir.path() / "home");
        EXPECT_EQ(p.wait(), 2) << args.front();
        EXPECT_EQ(countLines(p.errors()), 1) << p.errors();
        EXPECT_TRUE(p.errors().starts_with("Velmora: ")) << p.errors();
        EXPECT_EQ(p.output(), "");
    }
}

TEST(Entry, PlacementWinsOverTheIconAndNeedsNoDataFolder)
{
    TempDir dir;
    // A data folder inside a git work tree would be refused; the placement never looks at it.
    fs::create_directories(dir.path() / "home" / ".git");
    Program p(command({"--print-placement", "--render-icon", (dir.path() / "icons").string()}), dir.path() / "home");
    EXPECT_EQ(p.wait(), 0) << p.errors();
    // Run from the build tree: not an installed place.
    EXPECT_EQ(p.output(), "elsewhere\n");
    EXPECT_FALSE(fs::exists(dir.path() / "icons"));
    EXPECT_FALSE(fs::exists(dir.path() / "home" / "data"));
}

TEST(Entry, TheIconModeWritesThreeSetsOfTenImages)
{
    TempDir dir;
    const fs::path out = dir.path() / "a" / "b";
    fs::create_directories(out / "Velmora-White.iconset");
    std::ofstream(out / "Velmora-White.iconset" / "icon_16x16.png") << "old";
    Program p(command({"--render-icon", out.string()}), dir.path() / "home");
    ASSERT_EQ(p.wait(60s), 0) << p.errors();
    EXPECT_EQ(p.output(), "");
    for (const char* set : {"Velmora.iconset", "Velmora-Black.iconset", "Velmora-White.iconset"}) {
        int files = 0;
        for (const auto& entry : fs::directory_iterator(out / set)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 10) << set;
        for (const auto& [name, pixels] : std::vector<std::pair<std::string, int>>{
                 {"icon_16x16.png", 16}, {"icon_16x16@2x.png", 32}, {"icon_512x512@2x.png", 1024}}) {
            const QImage image(QString::fromStdString((out / set / name).string()));
            EXPECT_EQ(image.width(), pixels) << set << "/" << name;
            EXPECT_EQ(image.height(), pixels) << set << "/" << name;
        }
    }
}

TEST(Entry, AnIconSetThatCannotBeWrittenStopsTheRest)
{
    TempDir dir;
    // The second set's folder is taken by a file: the first set stays, the third is not tried.
    const fs::path out = dir.path() / "icons";
    fs::create_directories(out);
    std::ofstream(out / "Velmora-Black.iconset") << "not a folder";
    Program second(command({"--render-icon", out.string()}), dir.path() / "home");
    EXPECT_EQ(second.wait(60s), 1);
    EXPECT_EQ(second.errors(), "Velmora: cannot render the icon\n");
    EXPECT_TRUE(fs::exists(out / "Velmora.iconset" / "icon_512x512@2x.png"));
    EXPECT_FALSE(fs::exists(out / "Velmora-White.iconset"));

    // The folder itself a file: nothing is written.
    const fs::path file = dir.path() / "file";
    std::ofstream(file) << "x";
    Program first(command({"--render-icon", file.string()}), dir.path() / "home");
    EXPECT_EQ(first.wait(60s), 1);
    EXPECT_EQ(first.errors(), "Velmora: cannot render the icon\n");
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(Entry, AModelThatCannotBeMadeExits1WithoutAWindow)
{
    TempDir dir;
    // The default data folder lies inside a git work tree, which the app refuses.
    fs::create_directories(dir.path() / "home" / ".git");
    Program p(command({}), dir.path() / "home", {"VELMORA_REPORT_START=1"});
    EXPECT_EQ(p.wait(), 1);
    EXPECT_EQ(p.output(), "");
    const Tr tr = L10n::load(Lang::en, VELMORA_TEST_RESOURCES);
    EXPECT_TRUE(p.errors().starts_with("Velmora: " + tr["folderFailed"] + "\n")) << p.errors();
    EXPECT_GT(countLines(p.errors()), 1) << "the error's own sentence follows";
    EXPECT_FALSE(fs::exists(dir.path() / "home" / "data" / "Velmora" / "gateway.lock"));
}

// A developer-mode run on a folder of its own, started and waited for until its gateway runs.
struct Running {
    TempDir dir;
    fs::path root = dir.path() / "root";
    fs::path home = dir.path() / "home";
    fs::path support = root / "support";

    std::vector<std::string> args() const { return command({"--dev", "--dev-home", root.string()}); }

    std::unique_ptr<Program> start()
    {
        auto p = std::make_unique<Program>(args(), home, std::vector<std::string>{"VELMORA_REPORT_START=1"});
        EXPECT_EQ(p->line(90s), "first-frame") << p->errors();
        const auto end = Program::Clock::now() + 60s;
        while (!fs::exists(support / "control.sock") && Program::Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(fs::exists(support / "control.sock")) << p->errors();
        return p;
    }

    // Nothing left behind that a later start would trip over.
    void expectReleased() const
    {
        EXPECT_FALSE(OwnerLock::isHeld(support / "gateway.lock"));
        EXPECT_FALSE(fs::exists(support / "control.sock"));
        for (const auto& entry : fs::directory_iterator(home / "run"))
            ADD_FAILURE() << "left behind: " << entry.path();
    }
};

TEST(Entry, ASecondStartShowsTheFirstOnesWindowAndEnds)
{
    Running r;
    auto first = r.start();
    Program second(r.args(), r.home, {"VELMORA_REPORT_START=1"});
    EXPECT_EQ(second.wait(), 0) << second.errors();
    EXPECT_EQ(second.output(), "") << "the second start showed no window of its own";
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(), 0) << first->errors();
    r.expectReleased();
}

TEST(Entry, StopSignalsShutDownInOrderAndASecondOneEndsAtOnce)
{
    for (const int count : {1, 2}) {
        Running r;
        auto p = r.start();
        for (int i = 0; i < count; ++i)
            p->signal(i == 0 ? SIGTERM : SIGINT);
        EXPECT_EQ(p->wait(), 0) << count << " signals: " << p->errors();
        r.expectReleased();
    }
}

} // namespace
} // namespace velmora
