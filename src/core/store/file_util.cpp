/*
 * File access for the store: private folders, whole-file reads and writes, JSON on top of them,
 * and the clearing of leftovers. writePrivateFile fills a temporary file beside the target and
 * renames it into place, so a reader finds the old content or the new, never a part. Reads go
 * through openRegular, which refuses anything but a regular file and reports an absent one as an
 * empty optional. A crash during a write can leave a temporary file behind, which sweepTempFiles
 * recognises by its suffix and removes once it is old enough.
 */
#include "core/store/file_util.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/store/json_text.hpp"
#include "core/store/random.hpp"

namespace velmora::FileUtil {

namespace fs = std::filesystem;

namespace {

std::string lastComponent(const fs::path& p)
{
    fs::path q = p;
    // A path that ends in a slash has no file name: "/a/b/" steps up to "/a/b" and gives "b".
    if (!q.has_filename() && q.has_parent_path())
        q = q.parent_path();
    return q.filename().string();
}

std::string errnoText(int e)
{
    return " (errno " + std::to_string(e) + ")";
}

} // namespace

void makePrivateDir(const fs::path& dir)
{
    if (::mkdir(dir.c_str(), 0700) == 0)
        return;
    const int e = errno;
    // Another process may have made the folder in the meantime, which is as good as making it
    // here. stat follows links, so a link to a folder passes too.
    if (e == EEXIST) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return;
    }
    throw FileError("cannot create " + lastComponent(dir) + errnoText(e));
}

void ensurePrivateDir(const fs::path& dir)
{
    // Normalising removes ".." steps, so "a/../b" creates only "b" and not "a" on the way.
    const fs::path target = dir.lexically_normal();
    // Each missing level is made here with 0700 rather than by create_directories, which follows the umask.
    fs::path level;
    // For "/x/y" the levels are "/", "/x" and "/x/y". A trailing slash adds an empty part, which
    // is skipped.
    for (const auto& part : target) {
        level /= part;
        if (part.empty() || part == "/")
            continue;
        // Anything but a folder in a level's place (a file, a dangling link) fails its creation.
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        makePrivateDir(level);
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        throw FileError("cannot stat " + lastComponent(target));
    // The mask picks the bits of group and others: 0755 leaves 055 and is tightened, 0700 leaves 0
    // and is not touched. Only the last folder is tightened; parents that already existed keep
    // their mode.
    if ((st.st_mode & 077) != 0)
        ::chmod(target.c_str(), 0700);
}

std::optional<unsigned> mode(const fs::path& path)
{
    struct stat st {};
    // lstat describes a link itself, not what it points to.
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Drops the file type and keeps the permissions: 0100600 becomes 0600.
    return static_cast<unsigned>(st.st_mode & 0777);
}

namespace {

// A descriptor that closes itself.
struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    explicit OwnedFd(int f) : fd(f) {}
    // The source is left with -1, so moving the descriptor into the pair and the optional does not
    // close it early or twice.
    OwnedFd(OwnedFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    OwnedFd& operator=(OwnedFd&&) = delete;
    ~OwnedFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A regular file opened for reading, with its size; none when nothing is there. Anything else in
// its place is "cannot read <name>", found out without waiting on it.
std::optional<std::pair<OwnedFd, std::uintmax_t>> openRegular(const fs::path& file, bool followLink)
{
    // Non-blocking, so a FIFO without a writer does not hold the open; it is refused below.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    OwnedFd fd(::open(file.c_str(), flags));
    if (fd.fd < 0) {
        // With followLink a dangling link also ends here and counts as absent; without it, a link
        // fails with a different error and throws.
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError("cannot read " + lastComponent(file));
    }
    struct stat st {};
    // Checking the open descriptor and not the path means the file checked is the one that is
    // read, even if the path is replaced in between.
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw FileError("cannot read " + lastComponent(file));
    return std::pair<OwnedFd, std::uintmax_t>(std::move(fd), static_cast<std::uintmax_t>(st.st_size));
}

} // namespace

std::optional<std::string> readIfExists(const fs::path& file, std::size_t maxBytes, bool followLink)
{
    const auto unreadable = [&] { return FileError("cannot read " + lastComponent(file)); };
    auto opened = openRegular(file, followLink);
    if (!opened)
        return std::nullopt;
    const int fd = opened->first.fd;
    // Comes before the reserve below, so an oversized file is refused before memory is set aside
    // for it.
    if (opened->second > maxBytes)
        throw unreadable();
    std::string out;
    out.reserve(static_cast<std::size_t>(opened->second));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            // A file that grew past the limit after the size check is refused just the same.
            if (out.size() > maxBytes)
                throw unreadable();
            continue;
        }
        if (n == 0)
            return out;
        if (errno != EINTR)
            throw unreadable();
    }
}

std::optional<std::string> readHead(const fs::path& file, std::size_t bytes)
{
    auto opened = openRegular(file, true);
    if (!opened)
        return std::nullopt;
    std::string out(bytes, '\0');
    std::size_t got = 0;
    // One read may return less than asked, so this goes on until the buffer is full or the file
    // ends. With bytes at 100 and a file of 30, got stops at 30 and the resize cuts off the 70
    // zero bytes.
    while (got < bytes) {
        const ssize_t n = ::read(opened->first.fd, out.data() + got, bytes - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            break;
        if (errno != EINTR)
            throw FileError("cannot read " + lastComponent(file));
    }
    out.resize(got);
    return out;
}

void writePrivateFile(const fs::path& file, std::string_view bytes)
{
    const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
    ensurePrivateDir(parent);
    const std::string name = lastComponent(file);
    // The temporary file must be in the target's own folder, because rename does not work across
    // file systems.
    const fs::path tmp = parent / ("." + name + "." + Random::hex(6) + std::string(tmpSuffix));

    // O_EXCL fails on a name that already exists, so nothing already there is written to, and the
    // content is private from its first byte.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError("cannot write " + name + errnoText(errno));

    bool failed = false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A write that makes no progress would loop for ever; only an interrupted one is retried.
        if (n < 0 && errno == EINTR)
            continue;
        failed = true;
        break;
    }
    // Must come before the rename; otherwise a system crash could leave the final name on content
    // that never reached the disk.
    if (::fsync(fd) != 0)
        failed = true;
    ::close(fd);

    if (failed) {
        ::unlink(tmp.c_str());
        throw FileError("cannot write " + name);
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        // Saved before the unlink, which may change errno.
        const int e = errno;
        ::unlink(tmp.c_str());
        throw FileError("cannot write " + name + errnoText(e));
    }
}

// dump() would write NaN or an infinity as null and lose the value silently. This goes down
// through arrays and objects and throws at the first such number.
void checkFinite(const nlohmann::json& value)
{
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>()))
            throw Error("a number is not finite and has no JSON form");
        return;
    }
    if (value.is_structured())
        for (const auto& item : value)
            checkFinite(item);
}

std::string encodeJSONFile(const nlohmann::json& value)
{
    checkFinite(value);
    std::string text = value.dump(2);
    text += '\n';
    return text;
}

void writeJSON(const fs::path& file, const nlohmann::json& value)
{
    writePrivateFile(file, encodeJSONFile(value));
}

FileError notValidJSON(const fs::path& file)
{
    return FileError(file.string() + " is not valid JSON");
}

std::optional<nlohmann::json> readJSONValue(const fs::path& file)
{
    auto bytes = readIfExists(file);
    if (!bytes)
        return std::nullopt;
    auto value = JsonText::parse(*bytes);
    if (value.is_discarded())
        throw notValidJSON(file);
    return value;
}

std::string fingerprint(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "missing";
    // Inode, size and modification time. The nanoseconds are not padded, so 5 s and 70 ns gives
    // "5.70": compare this text for equality only. A file replaced by rename normally shows a new
    // inode even when its size is unchanged.
    return std::to_string(static_cast<unsigned long long>(st.st_ino)) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::optional<double> ageMs(const fs::path& path, double now)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    // now must be in milliseconds since the epoch, as nowMs gives it. A file changed at 2 s and
    // 500000000 ns counts as 2500, so a now of 4000 gives 1500. A time in the future gives a
    // negative age.
    return now - (static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec) / 1e6);
}

int sweepTempFiles(const fs::path& dir, double minAgeMs)
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return 0;
    // The names are collected first, so the folder is not changed while readdir walks through it.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(d);

    const double now = nowMs();
    int removed = 0;
    for (const auto& n : names) {
        if (!std::string_view(n).ends_with(tmpSuffix))
            continue;
        const fs::path entry = dir / n;
        // An entry that has vanished counts as age 0 and is therefore passed over whenever
        // minAgeMs is above 0.
        const double age = ageMs(entry, now).value_or(0.0);
        // The age limit spares young files that a writer may still be filling or about to rename.
        if (age < minAgeMs)
            continue;
        std::error_code ec;
        // A removal lost to a concurrent sweep removes nothing and is not counted.
        if (fs::remove_all(entry, ec) > 0 && !ec)
            ++removed;
    }
    return removed;
}

double nowMs()
{
    using namespace std::chrono;
    // Going through microseconds keeps the fraction: 1234567 becomes 1234.567 ms. The wall clock
    // is needed because ageMs compares it with file times.
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

} // namespace velmora::FileUtil
