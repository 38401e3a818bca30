/*
 * Reads an earlier data folder under ownership and permission checks and turns it into typed
 * values. `preview` checks the folder, then `load` gets each file through `read`, which vets and
 * bounds it before `decode` or `json` parses the bytes. A missing file counts as empty, while a
 * refused or malformed one throws ImportError. `load` does not check the folder itself, so that
 * check has to come first. Two separate probes tell whether a port answers and whether the
 * recorded gateway process lives.
 */
#include "core/housekeeping/ts_import.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/store/json_field.hpp"
#include "core/store/json_text.hpp"
#include "core/text/text.hpp"

namespace velmora::TSImport {

namespace fs = std::filesystem;

namespace {

// Closes the descriptor on every way out, throws included; a negative one from a failed open is
// left alone. Keep a single owner, since a copy would close the same number again.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string nameOf(const fs::path& file)
{
    return file.filename().string();
}

// The user's own private group (a user-private group, as Debian makes by default): only then is
// a group-writable entry writable by no one else.
bool isOwnPrivateGroup(gid_t gid)
{
    const long groupSize = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    const long userSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // The lookups put their strings into these buffers and `g` and `u` point into them, so the
    // buffers must live until the comparison at the end. sysconf gives -1 when it has no figure,
    // hence the fallback size.
    std::vector<char> groupBuf(static_cast<std::size_t>(groupSize > 0 ? groupSize : 16384));
    std::vector<char> userBuf(static_cast<std::size_t>(userSize > 0 ? userSize : 16384));
    group g{};
    group* foundGroup = nullptr;
    passwd u{};
    passwd* foundUser = nullptr;
    // A lookup that fails or finds nothing answers false, so the group-writable entry is then
    // refused.
    if (::getgrgid_r(gid, &g, groupBuf.data(), groupBuf.size(), &foundGroup) != 0 || foundGroup == nullptr
        || ::getpwuid_r(::getuid(), &u, userBuf.data(), userBuf.size(), &foundUser) != 0 || foundUser == nullptr)
        return false;
    std::vector<std::string> members;
    for (char** m = g.gr_mem; m != nullptr && *m != nullptr; ++m)
        members.emplace_back(*m);
    return isPrivateGroup(g.gr_name, members, u.pw_name);
}

// Anyone else who can write there could plant tokens or a key that the import would trust.
bool writableByOthers(const struct stat& st)
{
    // Mode 0755 passes without a group lookup, 0775 depends on the group, and 0777 is refused
    // whatever the group.
    if ((st.st_mode & S_IWOTH) != 0)
        return true;
    return (st.st_mode & S_IWGRP) != 0 && !isOwnPrivateGroup(st.st_gid);
}

nlohmann::json parseObject(const std::string& bytes, const fs::path& file)
{
    auto value = JsonText::parse(bytes);
    // Valid JSON of another shape, such as a top-level array, is refused with the same message.
    if (value.is_discarded() || !value.is_object())
        throw ImportError(nameOf(file) + " is not valid JSON");
    return value;
}

// A JSON number's integer value (a fraction dropped); none for anything else or a value beyond
// the 64-bit range.
std::optional<std::int64_t> integerPart(const nlohmann::json& value)
{
    // For example, 8787.9 is cut to 8787.0 and gives 8787. A string such as "8787" is no number
    // and gives none.
    if (value.is_number_float())
        return JsonField::exactInteger(std::trunc(value.get<double>()));
    if (!value.is_number())
        return std::nullopt;
    try {
        return JsonField::integer(value);
    } catch (const std::invalid_argument&) {
        return std::nullopt; // beyond the 64-bit range
    }
}

std::int64_t portIn(const nlohmann::json& settings, const char* key, std::int64_t fallback)
{
    const auto it = settings.find(key);
    if (it == settings.end())
        return fallback;
    // No range test is made: a stored 70000 comes back as 70000, and only a missing or unusable
    // value gives the fallback.
    return integerPart(*it).value_or(fallback);
}

// Bytes as UTF-8 text, malformed sequences replaced by U+FFFD.
std::string utf8Lossy(std::string_view bytes)
{
    if (Text::isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // `nextScalar` moves `pos` forward itself, which is why the loop has no increment.
    for (std::size_t pos = 0; pos < bytes.size();)
        Text::appendUtf8(out, Text::nextScalar(bytes, pos));
    return out;
}

// A decimal 32-bit signed integer with an optional sign and nothing else.
std::optional<std::int32_t> parseInt32(std::string_view text)
{
    // from_chars takes a "-" but no "+".
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this test "+-5" would pass, because from_chars would accept the "-5" that is
        // left.
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text and values beyond 32 bits set `ec`; the end test rejects trailing characters, as
    // in "12x".
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

bool isPrivateGroup(std::string_view groupName, const std::vector<std::string>& members, std::string_view userName)
{
    if (groupName != userName)
        return false;
    // An empty member list passes, and so does one naming just the user; a single other name makes
    // the group shared.
    for (const auto& member : members)
        if (member != userName)
            return false;
    return true;
}

fs::path defaultSource(const fs::path& userHome)
{
    return userHome / ".velmora";
}

void checkFolder(const fs::path& folder)
{
    const std::string path = folder.string();
    struct stat st {};
    // lstat does not follow a link, so the tests below judge the entry at the path itself. Any
    // failure here, not just absence, is reported as a missing folder.
    if (::lstat(folder.c_str(), &st) != 0)
        throw ImportError("no TypeScript Velmora folder at " + path);
    if (S_ISLNK(st.st_mode))
        throw ImportError(path + " is a symbolic link; refusing to import through it");
    if (!S_ISDIR(st.st_mode))
        throw ImportError(path + " is not a folder");
    if (st.st_uid != ::getuid())
        throw ImportError(path + " belongs to another user");
    if (writableByOthers(st))
        throw ImportError(path + " is writable by other users; refusing to import from it");
}

std::optional<std::string> read(const fs::path& file)
{
    const std::string name = nameOf(file);
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP. O_NONBLOCK keeps the
    // open of a named pipe from waiting for a writer, so the regular-file test can refuse it.
    Fd fd{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW)};
    if (fd.fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw ImportError(name + " is a symbolic link; refusing to import it");
        throw ImportError("cannot read " + name);
    }
    struct stat st {};
    // fstat asks about the open descriptor, so the checks hold for the very file that is read,
    // even if the path is replaced meanwhile.
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ImportError(name + " is not a regular file");
    if (st.st_uid != ::getuid())
        throw ImportError(name + " belongs to another user; refusing to import it");
    if (writableByOthers(st))
        throw ImportError(name + " is writable by other users; refusing to import it");
    if (st.st_size > readLimitBytes)
        throw ImportError(name + " is too large");

    // The limit holds for the bytes read too, should the file grow after fstat.
    std::string out;
    // Reserved only after the size test, so the file's claimed size cannot ask for more than the
    // limit.
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            // Tested after each append, so `out` exceeds the limit by at most one buffer before
            // the throw. A file of exactly the limit is accepted.
            if (out.size() > static_cast<std::size_t>(readLimitBytes))
                throw ImportError(name + " is too large");
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        throw ImportError("cannot read " + name);
    }
    return out;
}

nlohmann::json json(const fs::path& file)
{
    const auto bytes = read(file);
    if (!bytes)
        return nlohmann::json::object();
    return parseObject(*bytes, file);
}

template <class T>
std::optional<T> decode(const fs::path& file)
{
    const auto bytes = read(file);
    if (!bytes)
        return std::nullopt;
    auto value = JsonText::parse(*bytes);
    if (value.is_discarded())
        throw ImportError(nameOf(file) + " is not valid JSON");
    // Whatever the conversion throws becomes an ImportError that names the file, so callers meet
    // one error type.
    try {
        return value.template get<T>();
    } catch (const std::exception&) {
        throw ImportError(nameOf(file) + " is not valid JSON");
    }
}

// The template's body is visible only here, so each type that other sources decode needs an
// instantiation here, or linking fails.
template std::optional<ConfigData> decode<ConfigData>(const fs::path& file);
template std::optional<StateData> decode<StateData>(const fs::path& file);

Old load(const fs::path& folder)
{
    Old old;
    old.config = decode<ConfigData>(folder / "config.json").value_or(ConfigData());
    old.state = decode<StateData>(folder / "state.json").value_or(StateData());

    const auto tokens = json(folder / "tokens.json");
    if (const auto it = tokens.find("tokens"); it != tokens.end() && it->is_array()) {
        // One item that is not an object drops the whole list: an object followed by 5 gives no
        // tokens, not one.
        bool allObjects = true;
        for (const auto& item : *it)
            allObjects = allObjects && item.is_object();
        if (allObjects)
            old.tokens.assign(it->begin(), it->end());
    }

    const auto secrets = json(folder / "secrets.json");
    if (const auto key = JsonField::lenientString(secrets, "bdkApiKey")) {
        // A key made only of whitespace counts as no key.
        std::string trimmed = Text::trim(*key);
        if (!trimmed.empty())
            old.key = std::move(trimmed);
    }

    // Read again as raw JSON because `portIn` looks into the settings object itself. Settings that
    // are missing or not an object become an empty object, which gives both default ports.
    const auto config = json(folder / "config.json");
    const auto settingsIt = config.find("settings");
    const nlohmann::json settings =
        settingsIt != config.end() && settingsIt->is_object() ? *settingsIt : nlohmann::json::object();
    old.ports = {portIn(settings, "port", defaultPort), portIn(settings, "setupPort", defaultSetupPort)};
    return old;
}

Preview preview(const fs::path& folder)
{
    checkFolder(folder);
    Old old = load(folder);

    Preview p;
    for (const auto& [key, entry] : old.config.bots) // std::map: ascending key
        p.bots.push_back(Bot::from(key, entry));
    for (const auto& object : old.tokens) {
        auto id = JsonField::lenientString(object, "id");
        auto bot = JsonField::lenientString(object, "bot");
        // A token without a readable id or bot is left out of the preview, while a missing label
        // or state just becomes empty text. The last field tests only for the key, so a null
        // "sessionId" still counts as having a session.
        if (!id || !bot)
            continue;
        p.tokens.push_back(Preview::Token{std::move(*id), JsonField::lenientString(object, "label").value_or(""),
                                          std::move(*bot), JsonField::lenientString(object, "state").value_or(""),
                                          !object.contains("sessionId")});
    }
    p.hasKey = old.key.has_value();
    p.ports = old.ports;
    struct stat st {};
    // Anything that stat can reach under the marker's name counts, whatever its type or content.
    p.moved = ::stat((folder / markerName).c_str(), &st) == 0;
    return p;
}

bool listening(std::int64_t port)
{
    Fd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (fd.fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Keeps the low 16 bits, so 74323 (65536 + 8787) probes port 8787 and -1 probes 65535.
    addr.sin_port = htons(static_cast<std::uint16_t>(static_cast<std::uint64_t>(port) & 0xFFFF));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Nothing is sent; the connection is closed when `fd` goes out of scope.
    return ::connect(fd.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

std::optional<pid_t> runningGateway(const fs::path& folder)
{
    // The guarded `read` applies here as well, so a linked or foreign pid file throws instead of
    // answering none.
    const auto bytes = read(folder / "gateway.pid");
    if (!bytes)
        return std::nullopt;
    const auto pid = parseInt32(Text::trim(utf8Lossy(*bytes)));
    // kill treats 0 and negative numbers as process groups, so only positive ids may reach it.
    // Signal 0 delivers nothing and just tests that the process exists and may be signalled.
    if (!pid || *pid < 1)
        return std::nullopt;
    // EPERM means the number now belongs to another user's process: not an earlier gateway of
    // this user, whose stale pid file must not block the import.
    if (::kill(static_cast<pid_t>(*pid), 0) == 0)
        return static_cast<pid_t>(*pid);
    return std::nullopt;
}

} // namespace velmora::TSImport
