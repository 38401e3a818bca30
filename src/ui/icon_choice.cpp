#include "ui/icon_choice.hpp"

namespace velmora {

std::string_view rawValue(IconChoice choice)
{
    switch (choice) {
    case IconChoice::automatic:
        return "automatic";
    case IconChoice::glow:
        return "glow";
    case IconChoice::black:
        return "black";
    case IconChoice::white:
        return "white";
    }
    return "automatic";
}

std::string_view rawValue(AppIcon style)
{
    switch (style) {
    case AppIcon::glow:
        return "glow";
    case AppIcon::black:
        return "black";
    case AppIcon::white:
        return "white";
    }
    return "glow";
}

std::optional<IconChoice> iconChoiceFrom(std::string_view raw)
{
    for (IconChoice c : allIconChoices)
        if (rawValue(c) == raw)
            return c;
    return std::nullopt;
}

std::optional<AppIcon> appIconFrom(std::string_view raw)
{
    for (AppIcon s : {AppIcon::glow, AppIcon::black, AppIcon::white})
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

} // namespace velmora
