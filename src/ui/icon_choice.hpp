#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

// The chosen app icon; stored under its raw string.
enum class IconChoice { automatic, glow, black, white };
// A drawing style of the icon; the preferences' older key `appIcon` held one.
enum class AppIcon { glow, black, white };

inline constexpr std::array<IconChoice, 4> allIconChoices{IconChoice::automatic, IconChoice::glow, IconChoice::black,
                                                          IconChoice::white};
inline constexpr std::array<AppIcon, 3> allAppIcons{AppIcon::glow, AppIcon::black, AppIcon::white};

// The style a choice draws in: automatic follows the appearance (black when dark, white when light).
AppIcon resolved(IconChoice choice, bool dark);
// The name of a style's picture among the application's resources, and of its icon set.
std::string_view resource(AppIcon style);

std::string_view rawValue(IconChoice choice);
std::string_view rawValue(AppIcon style);
// Exact raw value only; none for anything else.
std::optional<IconChoice> iconChoiceFrom(std::string_view raw);
std::optional<AppIcon> appIconFrom(std::string_view raw);

} // namespace velmora
