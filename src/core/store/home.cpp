/*
 * Works out where the data folder lives and refuses to place it inside a git work tree. The
 * constructor standardises the given or default path, looks for ".git" in it and its parents, and
 * keeps the path only if the check passes or is waived. Up to there the file system is only
 * queried; prepare() is the step that creates folders and deletes stale files.
 */
#include "core/store/home.hpp"

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/store/file_util.hpp"

namespace velmora {

namespace fs = std::filesystem;

fs::path Home::standardize(const fs::path& p)
{
    std::error_code ec;
    fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
    if (ec)
        abs = p;
    fs::path normal = abs.lexically_normal();
    // "/a/b/" keeps an empty last component after normalising; drop it.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

fs::path Home::resolved(const fs::path& p)
{
    const fs::path standard = standardize(p);
    std::error_code ec;
    fs::path real = fs::weakly_canonical(standard, ec);
    return ec ? standard : real;
}

fs::path Home::userHome()
{
    const char* home = std::getenv("HOME");
    // An empty or relative HOME is passed over, as the data folder would otherwise move with the
    // working folder.
    if (home != nullptr && fs::path(home).is_absolute())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0')
        return pw->pw_dir;
    return "/";
}

fs::path Home::defaultRoot()
{
    return defaultRoot(userHome());
}

fs::path Home::defaultRoot(const fs::path& userHome)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "Velmora";
    return userHome / ".local" / "share" / "Velmora";
}

std::optional<fs::path> Home::findGitRoot(const fs::path& location)
{
    fs::path dir = standardize(location);
    for (;;) {
        // Any kind of entry counts, also the plain ".git" file of a linked work tree or submodule.
        struct stat st {};
        // stat follows a symbolic link: a dangling ".git" link does not count.
        if (::stat((dir / ".git").c_str(), &st) == 0)
            return dir;
        fs::path up = dir.parent_path();
        // The parent of "/" is "/" itself, which ends the walk; an empty parent ends it for a
        // relative path.
        if (up.empty() || up == dir)
            return std::nullopt;
        dir = up;
    }
}

Home::Home(std::optional<fs::path> root, bool allowInGit)
{
    const fs::path candidate = standardize(root ? *root : defaultRoot());
    if (!allowInGit) {
        auto gitRoot = findGitRoot(candidate);
        // Second look behind symbolic links: /home/u/data linked to /repo/data shows no ".git"
        // above its own spelling, only above its target.
        if (!gitRoot) {
            std::error_code ec;
            const fs::path resolved = fs::weakly_canonical(candidate, ec);
            if (!ec)
                gitRoot = findGitRoot(resolved);
        }
        if (gitRoot)
            throw FileUtil::FileError("The Velmora folder (" + candidate.string() + ") is inside a git work tree (" +
                                      gitRoot->string() +
                                      "). Velmora stores secrets there; choose a folder outside any repository.");
    }
    root_ = candidate;
}

std::vector<fs::path> Home::activityDatabaseFiles(const fs::path& dir)
{
    const std::string db = (dir / activityDatabaseName).string();
    return {db, db + "-wal", db + "-shm", db + "-journal"};
}

void Home::prepare() const
{
    FileUtil::ensurePrivateDir(root_);
    FileUtil::ensurePrivateDir(logs());
    FileUtil::ensurePrivateDir(shortcuts());
    // Only files ten minutes old or older go, so that a write another process has under way keeps
    // its temporary file.
    FileUtil::sweepTempFiles(root_, FileUtil::tempSweepAgeMs);
    FileUtil::sweepTempFiles(shortcuts(), FileUtil::tempSweepAgeMs);
}

} // namespace velmora
