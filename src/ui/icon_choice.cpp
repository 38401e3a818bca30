#include "ui/icon_choice.hpp"

#include "ui/raw_names.hpp"

namespace velmora {

namespace {

constexpr RawNames<IconChoice, 4> choiceNames{{"automatic", "glow", "black", "white"}};
constexpr RawNames<AppIcon, 3> styleNames{{"glow", "black", "white"}};

} // namespace

std::string_view rawValue(IconChoice choice)
{
    return choiceNames.of(choice);
}

std::string_view rawValue(AppIcon style)
{
    return styleNames.of(style);
}

std::optional<IconChoice> iconChoiceFrom(std::string_view raw)
{
    return choiceNames.from(raw);
}

std::optional<AppIcon> appIconFrom(std::string_view raw)
{
    return styleNames.from(raw);
}

} // namespace velmora
