#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora {

// Where the running program lies: in an applications folder, translocated (never on Linux), or
// elsewhere (the interface then suggests moving it).
enum class AppPlacement { applications, translocated, elsewhere };

std::string_view rawValue(AppPlacement placement);
std::optional<AppPlacement> appPlacementFrom(std::string_view raw);

namespace AppPlacements {

// Roots under which a program counts as installed: the Mac's folder, the system prefixes where
// Linux packages put programs, and where Flatpak, Snap and Nix install theirs.
inline constexpr std::string_view systemRoots[] = {"/Applications/", "/usr/", "/opt/", "/app/", "/snap/", "/nix/store/"};
// Folders of the user's home under which a program counts as installed: the AppImage folder and
// the XDG user prefix.
inline constexpr std::string_view userRoots[] = {"Applications", ".local"};

// The placement of `bundle` (the program file or the AppImage), given the user's home folder.
AppPlacement of(const std::filesystem::path& bundle, const std::filesystem::path& userHome);

// What stands for the application bundle here: $APPIMAGE when it is set and absolute, else the
// running executable (resolved through /proc/self/exe).
std::filesystem::path runningBundle();

// The command-line tool installed beside `program` (<prefix>/bin/velmora): <prefix>/libexec/velmora/
// velmora. Only named, never checked: the tool is not part of this program.
std::filesystem::path toolPath(const std::filesystem::path& program);

// Whether a path holds the translocation folder "/AppTranslocation/".
bool isTranslocated(const std::filesystem::path& bundle);

} // namespace AppPlacements

} // namespace velmora
