/*
 * Builds Home objects over temporary folders and checks the paths they derive, the default root,
 * the refusal of roots inside a git work tree, and what prepare() does to folders and leftover
 * files. The refusal checks compare two texts: refusalOf turns a thrown FileError into its
 * message, and gitRefusal builds the wording expected for the same pair of paths. Folders, links,
 * modes and file ages are set up on the real disk first, because the results depend on them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string gitRefusal(const fs::path& candidate, const fs::path& tree)
{
    return "The Velmora folder (" + candidate.string() + ") is inside a git work tree (" + tree.string() +
           "). Velmora stores secrets there; choose a folder outside any repository.";
}

// An empty result means construction succeeded, so one EXPECT_EQ can check either outcome.
// Exceptions of other types pass through and fail the test.
std::string refusalOf(const fs::path& root)
{
    try {
        Home home(root);
        return "";
    } catch (const FileUtil::FileError& e) {
        return e.what();
    }
}

TEST(Home, StandardisesRoot)
{
    test::TempDir dir;
    EXPECT_EQ(Home(dir / "a/./b/../c/").root(), dir / "a" / "c");
    EXPECT_EQ(Home(dir / "x").config(), dir / "x" / "config.json");
    EXPECT_EQ(Home(dir / "x").controlSocket(), dir / "x" / "control.sock");
}

TEST(Home, DefaultRootFollowsXdg)
{
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because the setenv call below may invalidate what getenv returned;
    // afterwards oldXdg is only tested for null.
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(Home::defaultRoot(), fs::path("/srv/data/Velmora"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Home::defaultRoot(), fs::path(std::getenv("HOME")) / ".local/share/Velmora");
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(Home, RefusesFoldersInsideGitWorkTrees)
{
    test::TempDir dir;
    fs::create_directories(dir / "repo" / ".git");
    fs::create_directories(dir / "linked");
    // Here ".git" is a regular file, as in a linked work tree, and must count just like a
    // directory.
    std::ofstream(dir / "linked" / ".git") << "gitdir: elsewhere\n";
    fs::create_directories(dir / "plain");
    fs::create_directories(dir / "repo" / "deep");
    fs::create_directory_symlink(dir / "repo" / "deep", dir / "plain" / "via-link");

    // Neither "a" nor "b" exists, so the search has to climb past missing folders to reach "repo".
    const fs::path deep = dir / "repo" / "a" / "b" / "Velmora";
    EXPECT_EQ(refusalOf(deep), gitRefusal(deep, dir / "repo"));
    EXPECT_EQ(refusalOf(dir / "repo"), gitRefusal(dir / "repo", dir / "repo"));
    EXPECT_EQ(refusalOf(dir / "linked" / "V"), gitRefusal(dir / "linked" / "V", dir / "linked"));
    // Reached through a link into a work tree: refused, naming the path as given.
    EXPECT_EQ(refusalOf(dir / "plain" / "via-link" / "V"),
              gitRefusal(dir / "plain" / "via-link" / "V", fs::canonical(dir / "repo")));
    EXPECT_EQ(refusalOf(dir / "plain" / "V"), "");

    // With true as the second argument, the very root refused above is accepted.
    EXPECT_NO_THROW(Home(deep, true));
    // A dangling ".git" link does not count.
    fs::create_directories(dir / "dangling");
    fs::create_symlink(dir / "nothing", dir / "dangling" / ".git");
    EXPECT_EQ(refusalOf(dir / "dangling" / "V"), "");
}

TEST(Home, PrepareMakesPrivateFoldersAndSweeps)
{
    test::TempDir dir;
    const Home home(dir / "data");
    // The root exists with mode 0755 before prepare(), so the 0700 check below proves that
    // existing folders are tightened too.
    fs::create_directories(home.root());
    ::chmod(home.root().c_str(), 0755);
    fs::create_directories(home.activity());
    fs::create_directories(home.shortcuts());
    const std::string tmp = ".config.json.0123456789ab.velmora-tmp";
    for (const fs::path& folder : {home.root(), home.shortcuts(), home.activity()}) {
        std::ofstream(folder / tmp) << "t";
        // Eleven minutes here and nine for the ".fresh" file bracket the sweep's age limit: the
        // older file goes, the younger stays.
        test::setAgeMs(folder / tmp, 11 * 60000);
    }
    std::ofstream(home.root() / ".fresh.velmora-tmp") << "t";
    test::setAgeMs(home.root() / ".fresh.velmora-tmp", 9 * 60000);

    home.prepare();
    for (const fs::path& folder : {home.root(), home.logs(), home.shortcuts()})
        EXPECT_EQ(FileUtil::mode(folder), 0700u) << folder;
    EXPECT_FALSE(fs::exists(home.root() / tmp));
    EXPECT_FALSE(fs::exists(home.shortcuts() / tmp));
    EXPECT_TRUE(fs::exists(home.root() / ".fresh.velmora-tmp"));
    EXPECT_TRUE(fs::exists(home.activity() / tmp));  // "Activity" is not swept
    EXPECT_NO_THROW(home.prepare());
}

} // namespace
} // namespace velmora
