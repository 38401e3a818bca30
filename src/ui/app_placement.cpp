#include "ui/app_placement.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "core/store/home.hpp"

namespace velmora {

namespace fs = std::filesystem;

std::string_view rawValue(AppPlacement placement)
{
    switch (placement) {
    case AppPlacement::applications:
        return "applications";
    case AppPlacement::translocated:
        return "translocated";
    case AppPlacement::elsewhere:
        return "elsewhere";
    }
    return "elsewhere";
}

std::optional<AppPlacement> appPlacementFrom(std::string_view raw)
{
    for (AppPlacement p : {AppPlacement::applications, AppPlacement::translocated, AppPlacement::elsewhere})
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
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
