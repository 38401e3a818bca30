/*
 * Wipes a data folder in a fixed order: folder checks, owner lock, the three store locks,
 * counting, then rewriting and deleting. A refusal by the checks or locks comes before any store
 * is rewritten. Once rewriting has begun nothing is rolled back: a deletion that fails throws
 * ResetError and leaves the earlier steps done.
 */
#include "core/housekeeping/reset.hpp"

#include <cerrno>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/store/config_store.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/state_store.hpp"
#include "core/store/token_store.hpp"

namespace velmora::Reset {

namespace fs = std::filesystem;

namespace {

void checkPlainFolder(const Home& home, const fs::path& dir)
{
    const std::string name = dir.filename().string();
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link to a folder fails the folder test below
    // instead of having its target emptied. A missing folder passes, as there is nothing in it to
    // delete.
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        throw ResetError("cannot read " + name);
    }
    if (!S_ISDIR(st.st_mode))
        throw ResetError(name + " in " + home.root().string() + " is not a plain folder; nothing was reset");
}

// A missing file is skipped.
void unlinkFile(const fs::path& file)
{
    if (::unlink(file.c_str()) == 0)
        return;
    // Saved at once, because building the message could change errno.
    const int e = errno;
    if (e != ENOENT)
        throw ResetError("cannot delete " + file.filename().string() + " (errno " + std::to_string(e) + ")");
}

// Removes the folder's entries, keeping those whose name ends in `keepSuffix` (when given).
// A folder that cannot be listed is left alone.
void empty(const fs::path& dir, std::string_view keepSuffix)
{
    std::error_code ec;
    // The paths are collected before anything is deleted, since it is unspecified whether a
    // directory iterator notices entries removed while it runs.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        return;
    for (const auto& entry : entries) {
        const std::string name = entry.filename().string();
        // With ".lock", "a.lock" stays and "a.log" goes. Every name ends with the empty string, so
        // without the first test an empty suffix would keep everything.
        if (!keepSuffix.empty() && std::string_view(name).ends_with(keepSuffix))
            continue;
        std::error_code removeError;
        // A symbolic link is removed itself, not what it points to, and an entry that has vanished
        // since the listing is no error.
        fs::remove_all(entry, removeError);
        if (removeError)
            throw ResetError("cannot delete " + dir.filename().string() + "/" + name);
    }
}

// A store that cannot be read or decoded counts as empty; the reset replaces it all the same.
std::int64_t countOrZero(const std::function<std::size_t()>& count)
{
    try {
        return static_cast<std::int64_t>(count());
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// The parameters are taken by value so that the coroutine frame owns them while it is suspended
// waiting for a lock.
asio::awaitable<Report> run(Home home, bool removeKey, fs::path userHome)
{
    // 1, 2
    home.prepare();
    for (const fs::path& dir : {home.logs(), home.shortcuts(), home.activity()})
        checkPlainFolder(home, dir);
    // 3
    auto owner = OwnerLock::tryAcquire(home.gatewayLock());
    if (!owner)
        throw ResetError("Velmora is running for " + home.root().string() +
                             "; quit it first, or use Settings \u203a Reset everything in the app",
                         true);
    // 4. Configuration first, as every writer of these stores takes them; released newest first
    // (and the owner lock last) on every way out.
    std::vector<FileLock> locks;
    // A vector promises no order for destroying its elements, so this guard pops them from the
    // back. Declared after `locks` and `owner`, it is destroyed before both. If a later acquire
    // throws, it releases those already held.
    struct ReleaseNewestFirst {
        std::vector<FileLock>& locks;
        ~ReleaseNewestFirst()
        {
            while (!locks.empty())
                locks.pop_back();
        }
    } releaseLocks{locks};
    for (const fs::path& file : {home.config(), home.state(), home.tokens()})
        locks.push_back(co_await FileLock::acquire(file, FileLock::storeTimeoutMs));

    // 5, 6
    Report report;
    // Both counts must come before the rewrites below, which replace the files they are read from.
    report.bots = countOrZero([&] { return ConfigStore(home.config()).load().bots().size(); });
    report.shortcuts = countOrZero([&] { return TokenStore(home.tokens()).load().list().size(); });
    // 7
    FileUtil::writeJSON(home.tokens(), TokenFile());
    FileUtil::writeJSON(home.state(), StateData());
    FileUtil::writeJSON(home.config(), ConfigData());
    // 8 to 11
    for (const auto& file : home.activityFiles())
        unlinkFile(file);
    empty(home.logs(), ".lock");
    empty(home.shortcuts(), "");
    for (const fs::path& file : {home.lab(), home.usage(), home.appPreferences()})
        unlinkFile(file);
    // 12
    if (removeKey) {
        struct stat st {};
        // Looked up before the removal, after which the file would be gone. A dangling link counts
        // as a saved key too.
        report.keyRemoved = ::lstat(home.apiKey().c_str(), &st) == 0;
        Credentials(home.apiKey(), std::move(userHome)).removeSaved();
    }
    co_return report;
}

} // namespace velmora::Reset
