#include "ui/app_env.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/bot/http_bdk_client.hpp"
#include "core/housekeeping/ts_import.hpp"
#include "core/shortcut/signer.hpp"
#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "core/store/random.hpp"
#include "core/store/service_address.hpp"
#include "core/text/url.hpp"
#include "ui/raw_names.hpp"

namespace velmora {

namespace fs = std::filesystem;

const std::set<int> AppEnv::reservedPorts{8787, 8788, 18787};

namespace {

constexpr RawNames<Appearance, 3> appearanceNames{{"system", "light", "dark"}};
constexpr RawNames<InstallTarget, 2> targetNames{{"mac", "iphone"}};

} // namespace

std::string_view rawValue(Appearance appearance)
{
    return appearanceNames.of(appearance);
}

std::string_view rawValue(InstallTarget target)
{
    return targetNames.of(target);
}

std::optional<Appearance> appearanceFrom(std::string_view raw)
{
    return appearanceNames.from(raw);
}

std::optional<InstallTarget> installTargetFrom(std::string_view raw)
{
    return targetNames.from(raw);
}

fs::path AppEnv::defaultUserHome()
{
    return Home::userHome();
}

std::string AppEnv::defaultBaseURL()
{
    return std::string(HTTPBdkClient::defaultBaseURL);
}

std::optional<std::vector<std::string>> AppEnv::defaultLibrary()
{
    return std::nullopt;
}

void AppEnv::copyingSigner(const fs::path& input, const fs::path& output)
{
    // The signing tool's mark before the document: the maker, the install state and the developer
    // see a signed file of the right form, and the document stays readable after the mark.
    const auto document = FileUtil::readIfExists(input);
    if (!document)
        throw FileUtil::FileError("cannot copy " + input.filename().string() + " to " + output.filename().string() +
                                  ": it cannot be read");
    FileUtil::writePrivateFile(output, std::string(Signer::signedMark) + *document);
}

namespace {

using UsageError = AppEnv::UsageError;

bool within(const std::string& inner, const std::string& outer)
{
    const std::string prefix = outer.ends_with('/') ? outer : outer + "/";
    return inner.starts_with(prefix);
}

// "~" and "~/..." name the user's home, "~name/..." that user's.
fs::path expandTilde(const std::string& text)
{
    if (!text.starts_with('~'))
        return text;
    const auto slash = text.find('/');
    const std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    fs::path home;
    if (user.empty()) {
        home = Home::userHome();
    } else {
        const passwd* pw = ::getpwnam(user.c_str());
        if (pw == nullptr || pw->pw_dir == nullptr)
            return text;
        home = pw->pw_dir;
    }
    return slash == std::string::npos ? home : home / text.substr(slash + 1);
}

// A typed folder path made absolute against the working folder; an empty one names that folder.
fs::path absoluteFolder(const fs::path& path)
{
    return path.empty() ? fs::current_path() : fs::absolute(path);
}

[[noreturn]] void throwCreateError(const fs::path& dir, int error)
{
    throw FileUtil::FileError("cannot create the folder " + dir.string() + ": " + std::strerror(error));
}

// A fresh root in the temporary folder. The name is claimed by mkdir itself, which fails on an
// existing entry: the shared /tmp never hands us a folder someone else prepared.
fs::path makeTempRoot()
{
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    for (int attempt = 0;; ++attempt) {
        std::string id = Random::hex(4);
        for (char& c : id)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
        const fs::path root = tmp / ("velmora-dev-" + id);
        if (::mkdir(root.c_str(), 0700) == 0)
            return root;
        if (errno != EEXIST || attempt >= 100)
            throwCreateError(root, errno);
    }
}

// The entry itself and, when it is a link, what it leads to: a link that someone else owns could
// be pointed elsewhere later.
void checkOwnedByUser(const fs::path& root)
{
    const uid_t me = ::geteuid();
    struct stat st {};
    if ((::lstat(root.c_str(), &st) == 0 && st.st_uid != me) || (::stat(root.c_str(), &st) == 0 && st.st_uid != me))
        throw UsageError("--dev-home must belong to the current user");
}

// Developer mode's bot-service address: loopback http, not the public address, with a port of
// its own that no Velmora gateway uses.
bool devBaseAllowed(const std::string& address)
{
    if (!ServiceAddress::isAllowedBase(address) || address == HTTPBdkClient::defaultBaseURL)
        return false;
    const auto u = Url::split(address);
    return u && u->port && !AppEnv::reservedPorts.contains(*u->port);
}

std::vector<std::string> splitLibrary(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const auto bar = text.find('|', start);
        std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!piece.empty())
            names.push_back(std::move(piece));
        if (bar == std::string::npos)
            return names;
        start = bar + 1;
    }
}

} // namespace

void AppEnv::checkDevRoot(const fs::path& root, const fs::path& userHome)
{
    const std::string r = Home::resolved(root).string();
    for (const fs::path& real : {TSImport::defaultSource(userHome), Home::defaultRoot(userHome)}) {
        const std::string f = Home::resolved(real).string();
        if (r == f || within(r, f) || within(f, r))
            throw UsageError("--dev-home must not be a real Velmora folder or contain one");
    }
    for (const char* name : {"support", "user", "user/.velmora"}) {
        struct stat st {};
        if (::lstat((root / name).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            throw UsageError(std::string("--dev-home/") + name + " must not be a link");
    }
}

AppEnv AppEnv::parse(int argc, const char* const* argv)
{
    return parse(std::vector<std::string>(argv, argv + argc));
}

AppEnv AppEnv::parse(const std::vector<std::string>& args)
{
    AppEnv env;
    std::optional<fs::path> devHome;
    std::optional<std::string> baseURL;
    bool bdkLogin = false;
    bool devOption = false;

    // Index 0 is the program path.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that takes a value consumes the next argument, whatever it looks like.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--dev") {
            env.dev = true;
        } else if (arg == "--dev-home") {
            devHome = absoluteFolder(expandTilde(value()));
            devOption = true;
        } else if (arg == "--dev-bdk-login") {
            bdkLogin = true;
            devOption = true;
        } else if (arg == "--bdk-base-url") {
            baseURL = value();
            devOption = true;
        } else if (arg == "--dev-page") {
            env.page = value();
            devOption = true;
        } else if (arg == "--dev-scroll-bottom") {
            env.scrollBottom = true;
            devOption = true;
        } else if (arg == "--dev-lang") {
            const std::string& v = value();
            env.uiLang = langFromCode(v);
            if (!env.uiLang)
                throw UsageError("unknown language " + v);
            devOption = true;
        } else if (arg == "--dev-appearance") {
            env.appearance = appearanceFrom(value());
            if (!env.appearance)
                throw UsageError("appearance is system, light or dark");
            devOption = true;
        } else if (arg == "--dev-app-icon") {
            env.appIcon = iconChoiceFrom(value());
            if (!env.appIcon)
                throw UsageError("app icon is automatic, glow, black or white");
            devOption = true;
        } else if (arg == "--dev-seed") {
            const auto level = DevSeed::levelFrom(value());
            // The message names six levels; "shortcuts" is accepted all the same.
            if (!level)
                throw UsageError("seed is none, key, bot, shortcut, activity or entry");
            env.seed = *level;
        } else if (arg == "--dev-legacy") {
            env.legacy = true;
            devOption = true;
        } else if (arg == "--dev-click-import") {
            env.clickImport = true;
            devOption = true;
        } else if (arg == "--dev-placement") {
            env.placement = appPlacementFrom(value());
            if (!env.placement)
                throw UsageError("placement is applications, translocated or elsewhere");
            devOption = true;
        } else if (arg == "--dev-library") {
            env.library = [names = splitLibrary(value())] { return std::optional<std::vector<std::string>>(names); };
            devOption = true;
        } else if (arg == "--dev-install") {
            env.installTarget = installTargetFrom(value());
            if (!env.installTarget)
                throw UsageError("install target is mac or iphone");
            devOption = true;
        } else if (arg == "--print-placement") {
            env.printPlacement = true;
        } else if (arg == "--render-icon") {
            env.renderIcon = absoluteFolder(value());
        } else if (arg.starts_with("-NS") || arg.starts_with("-Apple")) {
            ++i;  // the system's own pair; a missing second half is no error
        }
    }

    if (!env.dev) {
        if (devOption || env.seed != DevSeed::Level::none)
            throw UsageError("--dev-\u2026 options and --bdk-base-url need --dev");
        return env;
    }

    fs::path root;
    if (devHome) {
        root = Home::standardize(*devHome);
        checkDevRoot(root, Home::userHome());
        // Only the root's last level is made here, private; its parents are the user's business.
        std::error_code ec;
        if (!fs::exists(root, ec)) {
            fs::create_directories(root.parent_path(), ec);
            FileUtil::makePrivateDir(root);
        }
        // /tmp is shared: a root someone else made could be read or swapped under us.
        checkOwnedByUser(root);
    } else {
        root = makeTempRoot();
        checkDevRoot(root, Home::userHome());
    }
    env.home = root / "support";
    env.userHome = root / "user";
    FileUtil::makePrivateDir(env.userHome);

    env.port = devPort;
    env.bind = "127.0.0.1";
    env.bdkBaseURL = baseURL ? *baseURL : std::string(deadEnd);
    if (!devBaseAllowed(env.bdkBaseURL))
        throw UsageError("in dev mode --bdk-base-url must be a loopback http URL with its own port (the fake Vare Zid)");

    env.sign = copyingSigner;
    env.fakeLoginItem = true;
    if (bdkLogin)
        DevSeed::writeFakeLogin(env.userHome);
    if (env.legacy)
        DevSeed::writeLegacyFolder(env.userHome);
    if (!env.placement)
        env.placement = AppPlacement::applications;
    return env;
}

} // namespace velmora
