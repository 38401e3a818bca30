#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include "core/store/service_address.hpp"

namespace velmora {

enum class CredentialSource { saved, bdkLogin };
// "saved" or "bdk-login": how status and log name the key's origin.
std::string_view rawValue(CredentialSource source);

// The API key in use and where it came from. The key is trimmed, never empty, and holds no
// CR, LF or NUL, so it can go into a header as it is.
struct Credential {
    std::string key;
    CredentialSource source = CredentialSource::saved;

    bool operator==(const Credential&) const = default;
};

enum class LoginStatus { none, usable, otherBackend, unreadable };

// Where the API key comes from: the saved key file first, else the bot service's own
// command-line login file under the user's home, trusted only for the service's public origin.
// Holds no state; every call reads the files anew.
class Credentials {
public:
    struct Detected {
        LoginStatus status = LoginStatus::none;
        std::string key;  // only when usable
    };

    // The bot service's public origin.
    static constexpr std::string_view cursorBackend = ServiceAddress::origin;
    static constexpr std::size_t maxLoginFileBytes = 1000000;

    Credentials(std::filesystem::path keyFile, std::filesystem::path userHome);

    const std::filesystem::path& keyFile() const { return keyFile_; }
    const std::filesystem::path& userHome() const { return userHome_; }
    std::filesystem::path loginFile() const;

    // The key to use now: the saved key, else a usable login. Errors of the key file are thrown;
    // problems of the login file never are.
    std::optional<Credential> resolve() const;
    // The trimmed saved key; none when missing or blank. A key that is not UTF-8 or holds CR, LF
    // or NUL is "cannot read <name>".
    std::optional<std::string> savedKey() const;
    Detected detectLogin() const;
    LoginStatus loginStatus() const { return detectLogin().status; }

    // Saves a key (one non-empty line of UTF-8 text), replacing any saved key.
    void save(std::string_view key) const;
    // Saves the key only when no key file exists; true when this call created it.
    bool saveIfAbsent(std::string_view key) const;
    void removeSaved() const;

    // Exactly the service's public origin: https, its host, no user, port, query or fragment,
    // path empty or "/". Components are compared as written.
    static bool isCursorBackend(std::string_view url);

private:
    std::filesystem::path keyFile_;
    std::filesystem::path userHome_;
};

} // namespace velmora
