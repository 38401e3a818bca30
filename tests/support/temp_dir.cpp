/*
 * Gives a test a folder of its own that is removed with the object, and backdates files so tests
 * need not wait for them to age.
 */
#include "support/temp_dir.hpp"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace velmora::test {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // Replaces the X's in place, so `tmpl` then holds the real path.
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir()
{
    // Errors land here instead of being thrown from a destructor. A folder is opened up before the
    // iterator steps into it; links are skipped because chmod would follow them out of the tree.
    std::error_code ec;
    // Folders a test made unreadable are opened up again so they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
}

void setAgeMs(const std::filesystem::path& p, double ageMs)
{
    using namespace std::chrono;
    // An age of 1500 means 1.5 seconds ago.
    const auto when = system_clock::now() - duration_cast<nanoseconds>(duration<double, std::milli>(ageMs));
    const auto ns = duration_cast<nanoseconds>(when.time_since_epoch()).count();
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(ns / 1000000000);
    times[0].tv_nsec = static_cast<long>(ns % 1000000000);
    // Access and modification time get the same value; for a link, the link itself is dated, not
    // its target.
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat failed for " + p.string());
}

} // namespace velmora::test
