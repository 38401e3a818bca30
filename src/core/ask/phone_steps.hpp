#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/store/lang.hpp"

// The steps shown for installing a Shortcut on an iPhone, in each phone language.
namespace velmora::Profile {

inline constexpr std::size_t stepCount = 5;

// The steps for the Shortcut `name`, which connects to the Mac `host`.
std::array<std::string, stepCount> phoneSteps(Lang lang, std::string_view name, std::string_view host);

} // namespace velmora::Profile
