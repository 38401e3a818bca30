/*
 * Classifies a program path by where it lies and converts placements to and from their raw names.
 * of() looks for translocation in the path as given, then matches the resolved path against the
 * system roots and finally the user's folders.
 */
#include "ui/app_placement.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "core/store/home.hpp"
#include "ui/raw_names.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr RawNames<AppPlacement, 3> placementNames{{"applications", "translocated", "elsewhere"}};

} // namespace

std::string_view rawValue(AppPlacement placement)
{
    return placementNames.of(placement);
}

std::optional<AppPlacement> appPlacementFrom(std::string_view raw)
{
    return placementNames.from(raw);
}

namespace AppPlacements {

bool isTranslocated(const fs::path& bundle)
{
    return bundle.string().find("/AppTranslocation/") != std::string::npos;
}

AppPlacement of(const fs::path& bundle, const fs::path& userHome)
{
    if (isTranslocated(bundle))
        return AppPlacement::translocated;
    const std::string path = Home::resolved(bundle).string();
    // These roots end in a slash, so "/usr2/x" does not match "/usr/".
    for (std::string_view root : systemRoots)
        if (path.starts_with(root))
            return AppPlacement::applications;
    // The home folders are resolved like the bundle, so a linked one still matches; the added
    // slash keeps "~/.local-old" from counting as "~/.local".
    for (std::string_view root : userRoots)
        if (path.starts_with(Home::resolved(userHome / root).string() + "/"))
            return AppPlacement::applications;
    return AppPlacement::elsewhere;
}

fs::path toolPath(const fs::path& program)
{
    // Dropping two levels takes /usr/bin/velmora to /usr, giving /usr/libexec/velmora/velmora.
    return program.parent_path().parent_path() / "libexec" / "velmora" / "velmora";
}

fs::path runningBundle()
{
    if (const char* image = std::getenv("APPIMAGE"); image != nullptr && fs::path(image).is_absolute())
        return image;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty path, not an exception.
    return ec ? fs::path() : exe;
}

} // namespace AppPlacements

} // namespace velmora
