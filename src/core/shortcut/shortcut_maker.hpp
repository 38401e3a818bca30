#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/error.hpp"
#include "core/shortcut/profile.hpp"
#include "core/shortcut/shortcut_builder.hpp"
#include "core/store/bot.hpp"
#include "core/store/bot_lifecycle.hpp"
#include "core/store/token_store.hpp"

namespace velmora {

// What the user asked to make; it decides the token's kind and mode and the name.
enum class ShortcutKind { ask, conversation, entry, probe, lab };

// A made Shortcut, its token still pending.
struct MadeShortcut {
    std::string tokenId;
    std::filesystem::path file; // the signed file with a sign hook, otherwise the unsigned one
    std::string name;           // the safe file name, also the token's label
    bool isSigned = false;      // the sign hook produced `file`

    bool operator==(const MadeShortcut&) const = default;
};

// Turns the user's choice into a Shortcut file that belongs to a newly issued token. Whatever goes
// wrong once the token exists, its folder is removed and the token revoked, so a failed attempt
// leaves neither a file nor a usable token behind.
namespace ShortcutMaker {

class MakeError : public Error {
public:
    using Error::Error;
};

// Reads the unsigned file at `input` and writes the signed one at `output`.
using SignHook = std::function<asio::awaitable<void>(std::filesystem::path input, std::filesystem::path output)>;

struct Request {
    std::shared_ptr<TokenStore> tokens;
    // When given, the token is issued under the configuration lock for the bots as configured now.
    std::optional<BotLifecycle> lifecycle;
    std::vector<Bot> bots; // only key and sessionId are used
    ShortcutProfile profile;
    std::string baseUrl; // the gateway as the phone reaches it
    ShortcutKind kind = ShortcutKind::ask;
    std::optional<std::string> replaces;
    bool otherAccount = false;
    SignHook sign; // empty: the unsigned file is delivered
    ShortcutBuilder builder;
};

// Checks the address, the bots and (for voice Shortcuts) the blocking phrase problems before any
// token exists; then issues the token, writes "<name>.unsigned.shortcut" (0600) into its folder,
// signs it into "<name>.shortcut" through the hook (the unsigned file is removed again), checks
// twice that the token was not revoked meanwhile and retires the never-used Shortcuts it replaces.
// A sign hook counts as successful only when the signed file exists, is not empty and begins with
// "AEA1". Errors: MakeError with the refusal's sentence, or the store's, writer's or hook's own.
asio::awaitable<MadeShortcut> make(Request request);

// The file-name form of a Shortcut name, as the phone would store it: "/", "\", ":" and control
// characters become "_", a leading run of dots and spaces one "_"; trimmed, at most 60 Unicode
// scalars, "Velmora" when nothing is left. It names the Shortcut's files, so it can never leave
// the token's folder.
std::string safeFileName(std::string_view name);

// Runs a command and gives its standard output; none when it cannot start or fails. Blocking.
using CommandOutput =
    std::function<std::optional<std::string>(const std::string& path, const std::vector<std::string>& args)>;

// The tool that tells the configured local host name where the system has one.
inline constexpr std::string_view localHostNameTool = "/usr/sbin/scutil";

// The configured local host name: the tool's output trimmed, none when the tool is missing, fails,
// prints bytes that are not UTF-8 or nothing.
std::optional<std::string> configuredLocalHostName(const CommandOutput& run);

// The machine's name for its ".local" address: the configured local host name, else the system's
// host name without a final ".local". Blocking (it runs a process); never fails.
std::string localHostName(const CommandOutput& run = nullptr, const std::function<std::string()>& hostName = nullptr);

} // namespace ShortcutMaker

} // namespace velmora
