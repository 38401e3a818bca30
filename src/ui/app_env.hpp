#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/store/lang.hpp"
#include "ui/app_placement.hpp"
#include "ui/dev_seed.hpp"
#include "ui/icon_choice.hpp"

namespace velmora {

class HTTPTransport;

enum class Appearance { system, light, dark };
// Where the user installs Shortcuts.
enum class InstallTarget { mac, iphone };

inline constexpr std::array<Appearance, 3> allAppearances{Appearance::system, Appearance::light, Appearance::dark};
inline constexpr std::array<InstallTarget, 2> allInstallTargets{InstallTarget::mac, InstallTarget::iphone};

std::string_view rawValue(Appearance appearance);
std::string_view rawValue(InstallTarget target);
// Exact raw value only ("Mac" is no target).
std::optional<Appearance> appearanceFrom(std::string_view raw);
std::optional<InstallTarget> installTargetFrom(std::string_view raw);

// The launch environment, read from the command line before any Qt object exists and never
// changed afterwards. Developer mode (--dev) isolates a run: its own data folder and user home
// under one root, the gateway on 127.0.0.1:18787, a loopback bot service, an in-memory login
// item and a signer that only copies.
struct AppEnv {
    // Signs a Shortcut file: (input, output). Blocking; callers run it off the main and core threads.
    using SignFunction = std::function<void(const std::filesystem::path& input, const std::filesystem::path& output)>;
    // The names of the user's Shortcuts, none when no listing is available. Blocking, like SignFunction.
    using LibraryFunction = std::function<std::optional<std::vector<std::string>>()>;

    // A bad command line; what() is the whole message, printed after "Velmora: " (exit status 2).
    class UsageError : public Error {
    public:
        using Error::Error;
        std::string description() const { return what(); }
    };

    static constexpr std::string_view deadEnd = "http://127.0.0.1:9/v0/grokbot/sessions";
    static constexpr int devPort = 18787;
    // Ports a developer-mode fake bot service must not use.
    static const std::set<int> reservedPorts;

    bool dev = false;
    std::optional<std::filesystem::path> home;  // none: the default data folder
    std::filesystem::path userHome = defaultUserHome();
    std::optional<int> port;
    std::optional<std::string> bind;
    std::string bdkBaseURL = defaultBaseURL();
    SignFunction sign;  // empty: the system's signing tool
    bool fakeLoginItem = false;
    std::shared_ptr<HTTPTransport> transport;
    std::shared_ptr<HTTPTransport> usageTransport;
    std::optional<std::string> page;
    std::optional<Lang> uiLang;
    std::optional<Appearance> appearance;
    std::optional<IconChoice> appIcon;
    bool scrollBottom = false;
    DevSeed::Level seed = DevSeed::Level::none;
    bool legacy = false;
    bool clickImport = false;
    std::optional<AppPlacement> placement;
    std::optional<std::filesystem::path> renderIcon;
    bool printPlacement = false;
    LibraryFunction library = defaultLibrary;
    std::optional<InstallTarget> installTarget;

    // The whole argument list as the process got it (the program path first). Throws UsageError,
    // or the error of a folder creation or developer fixture write.
    static AppEnv parse(const std::vector<std::string>& args);
    static AppEnv parse(int argc, const char* const* argv);

    // Refuses a developer root that is, lies in or contains a real Velmora folder of `userHome`
    // (the earlier version's ~/.velmora and the default data folder), or whose "support", "user"
    // or "user/.velmora" is a symbolic link.
    static void checkDevRoot(const std::filesystem::path& root, const std::filesystem::path& userHome);

    // Developer mode's signer: replaces the output with the input behind the signed-file mark
    // "AEA1", a stand-in signature of the right form.
    static void copyingSigner(const std::filesystem::path& input, const std::filesystem::path& output);
    // Linux has no Shortcuts library to list.
    static std::optional<std::vector<std::string>> defaultLibrary();

    static std::filesystem::path defaultUserHome();
    static std::string defaultBaseURL();
};

} // namespace velmora
