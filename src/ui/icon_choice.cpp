/*
 * Converts the icon enums to and from fixed strings through constant name tables, and maps a
 * choice plus the dark flag to the style that is drawn. A choice has to pass through resolved
 * before resource can name its picture.
 */
#include "ui/icon_choice.hpp"

#include "ui/raw_names.hpp"

namespace velmora {

namespace {

// The strings stand in the order in which IconChoice declares its values.
constexpr RawNames<IconChoice, 4> choiceNames{{"automatic", "glow", "black", "white"}};
constexpr RawNames<AppIcon, 3> styleNames{{"glow", "black", "white"}};
constexpr RawNames<AppIcon, 3> resourceNames{{"Velmora", "Velmora-Black", "Velmora-White"}};

} // namespace

std::string_view rawValue(IconChoice choice)
{
    return choiceNames.of(choice);
}

std::string_view rawValue(AppIcon style)
{
    return styleNames.of(style);
}

AppIcon resolved(IconChoice choice, bool dark)
{
    switch (choice) {
    case IconChoice::automatic:
        return dark ? AppIcon::black : AppIcon::white;
    case IconChoice::glow:
        return AppIcon::glow;
    case IconChoice::black:
        return AppIcon::black;
    case IconChoice::white:
        return AppIcon::white;
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return AppIcon::white;
}

std::string_view resource(AppIcon style)
{
    return resourceNames.of(style);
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
