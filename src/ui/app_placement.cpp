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

namespace {

// Standardised with links resolved as far as the path exists.
std::string resolved(const fs::path& p)
{
    const fs::path standard = Home::standardize(p);
    std::error_code ec;
    fs::path real = fs::weakly_canonical(standard, ec);
    return (ec ? standard : real).string();
}

} // namespace

bool isTranslocated(const fs::path& bundle)
{
    return bundle.string().find("/AppTranslocation/") != std::string::npos;
}

AppPlacement of(const fs::path& bundle, const fs::path& userHome)
{
    if (isTranslocated(bundle))
        return AppPlacement::translocated;
    const std::string path = resolved(bundle);
    for (std::string_view root : systemRoots)
        if (path.starts_with(root))
            return AppPlacement::applications;
    if (path.starts_with(resolved(userHome / "Applications") + "/"))
        return AppPlacement::applications;
    return AppPlacement::elsewhere;
}

fs::path runningBundle()
{
    if (const char* image = std::getenv("APPIMAGE"); image != nullptr && fs::path(image).is_absolute())
        return image;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

} // namespace AppPlacements

} // namespace velmora
