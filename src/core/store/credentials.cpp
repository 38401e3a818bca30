/*
 * Finds the API key to use and writes or removes the saved one. resolve asks savedKey first and
 * detectLogin second; the former throws on a bad key file, while the latter turns trouble with the
 * login file into a status. Both save methods pass the key through keyContent, so what they write
 * is text that savedKey can read back.
 */
#include "core/store/credentials.hpp"

#include <cerrno>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/json_text.hpp"
#include "core/store/random.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view cursorHost = Credentials::cursorBackend.substr(std::string_view("https://").size());

// A key with one of these could split or cut an HTTP header.
bool breaksHeader(std::string_view key)
{
    // The length 3 is needed because the literal would otherwise end at its NUL, and a NUL in the
    // key would go unnoticed.
    return key.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool isLineBreak(char32_t c)
{
    // 0x0A to 0x0D are LF, VT, FF and CR, 0x85 is NEL, and the last two are the Unicode line and
    // paragraph separators.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string name(const fs::path& p)
{
    return p.filename().string();
}

std::string keyContent(std::string_view key)
{
    // Bytes that are not UTF-8 would be saved and then refused by every read of the key file.
    std::string trimmed = Text::isValidUtf8(key) ? Text::trim(key) : std::string();
    bool bad = trimmed.empty() || breaksHeader(trimmed);
    // The loop has no step of its own: nextScalar moves pos on. Invalid UTF-8 has become an empty
    // string by now and is already bad, so it is never decoded here.
    for (std::size_t pos = 0; !bad && pos < trimmed.size();)
        bad = isLineBreak(Text::nextScalar(trimmed, pos));
    if (bad)
        throw FileUtil::FileError("the key must be one non-empty line");
    // savedKey trims this newline off again.
    return trimmed + "\n";
}

} // namespace

std::string_view rawValue(CredentialSource source)
{
    return source == CredentialSource::saved ? "saved" : "bdk-login";
}

Credentials::Credentials(fs::path keyFile, fs::path userHome)
    : keyFile_(std::move(keyFile)), userHome_(std::move(userHome))
{
}

fs::path Credentials::loginFile() const
{
    return userHome_ / ".config/agent-serve/credentials.json";
}

std::optional<Credential> Credentials::resolve() const
{
    // Only a missing or blank key file leads on to the login; a damaged one throws here, and the
    // login is not tried.
    if (auto key = savedKey())
        return Credential{std::move(*key), CredentialSource::saved};
    auto login = detectLogin();
    if (login.status == LoginStatus::usable)
        return Credential{std::move(login.key), CredentialSource::bdkLogin};
    return std::nullopt;
}

std::optional<std::string> Credentials::savedKey() const
{
    const auto bytes = FileUtil::readIfExists(keyFile_);
    if (!bytes)
        return std::nullopt;
    if (!Text::isValidUtf8(*bytes))
        throw FileUtil::FileError("cannot read " + name(keyFile_));
    std::string key = Text::trim(*bytes);
    if (key.empty())
        return std::nullopt;
    if (breaksHeader(key))
        throw FileUtil::FileError("cannot read " + name(keyFile_));
    return key;
}

Credentials::Detected Credentials::detectLogin() const
{
    const Detected unreadable{LoginStatus::unreadable, {}};
    std::optional<std::string> read;
    try {
        // Another program's file: a link in its place is not followed.
        read = FileUtil::readIfExists(loginFile(), maxLoginFileBytes, false);
    } catch (const FileUtil::FileError&) {
        // Also the result for a link, a folder or a file above maxLoginFileBytes, since
        // readIfExists throws for each of them.
        return unreadable;
    }
    if (!read)
        return Detected{};
    const std::string& bytes = *read;

    const auto json = JsonText::parse(bytes);
    if (json.is_discarded() || !json.is_object())
        return unreadable;
    const auto apiKey = json.find("apiKey");
    if (apiKey == json.end() || !apiKey->is_string())
        return unreadable;
    std::string key = Text::trim(apiKey->get_ref<const std::string&>());
    if (key.empty() || breaksHeader(key))
        return unreadable;
    const auto backend = json.find("backendUrl");
    // A missing backendUrl counts as another backend, so the key is used only if the file names
    // the public origin. The key was checked before, so a login with a blank key is unreadable
    // whatever its backend.
    if (backend == json.end() || !backend->is_string() || !isCursorBackend(backend->get_ref<const std::string&>()))
        return Detected{LoginStatus::otherBackend, {}};
    return Detected{LoginStatus::usable, std::move(key)};
}

void Credentials::save(std::string_view key) const
{
    // keyContent runs before the write, so a refused key leaves the saved one in place.
    FileUtil::writePrivateFile(keyFile_, keyContent(key));
}

bool Credentials::saveIfAbsent(std::string_view key) const
{
    const std::string content = keyContent(key);
    // Ends like every temporary name, so a crash before the unlink leaves something the sweep removes.
    const fs::path tmp = keyFile_.parent_path() /
                         ("." + name(keyFile_) + ".new-" + Random::hex(6) + std::string(FileUtil::tmpSuffix));
    // The content is complete before link() gives it the key file's name, so no reader finds half
    // a key there.
    FileUtil::writePrivateFile(tmp, content);
    // link() never replaces an existing file: of two racing callers exactly one wins.
    const int rc = ::link(tmp.c_str(), keyFile_.c_str());
    // Kept now because the unlink below may overwrite errno.
    const int e = errno;
    ::unlink(tmp.c_str());
    if (rc == 0)
        return true;
    if (e == EEXIST)
        return false;
    throw FileUtil::FileError("cannot write " + name(keyFile_) + " (errno " + std::to_string(e) + ")");
}

void Credentials::removeSaved() const
{
    std::error_code ec;
    // A missing key file is not an error here, so removing twice succeeds.
    fs::remove_all(keyFile_, ec);
    if (ec)
        throw FileUtil::FileError("cannot remove " + name(keyFile_) + " (errno " + std::to_string(ec.value()) + ")");
}

bool Credentials::isCursorBackend(std::string_view url)
{
    constexpr std::string_view prefix = "https://";
    const auto u = Url::split(url);
    if (!u || !url.starts_with(prefix) || u->query || u->fragment || !(u->path.empty() || u->path == "/"))
        return false;
    // The authority exactly as written: no user and no port, not even an empty one.
    const std::string_view authority = url.substr(prefix.size());
    // A "user@" before the host or a ":443" after it stays part of the authority, which then
    // differs from cursorHost.
    return authority.substr(0, authority.find_first_of("/?#")) == cursorHost;
}

} // namespace velmora
