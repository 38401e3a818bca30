/*
 * Builds the picker's model by walking allIconChoices, pairing each choice's raw value with a
 * caption key that is still to be looked up as text.
 */
#include "ui/kit/app_icon_tiles.hpp"

#include <QString>
#include <QVariantMap>

namespace velmora {

std::string_view AppIconTiles::captionKey(IconChoice choice)
{
    switch (choice) {
    case IconChoice::automatic:
        return "appIconAuto";
    case IconChoice::glow:
        return "appIconGlow";
    case IconChoice::black:
        return "appIconBlack";
    case IconChoice::white:
        // White shares the final return, which also covers a value outside the enum.
        break;
    }
    return "appIconWhite";
}

QVariantList AppIconTiles::tiles()
{
    QVariantList out;
    for (const IconChoice choice : allIconChoices) {
        const auto raw = rawValue(choice);
        const auto caption = captionKey(choice);
        // The choice is sent as the string that iconChoiceFrom turns back into the enum.
        out.push_back(QVariantMap{
            {QStringLiteral("choice"), QString::fromLatin1(raw.data(), qsizetype(raw.size()))},
            {QStringLiteral("caption"), QString::fromLatin1(caption.data(), qsizetype(caption.size()))},
        });
    }
    return out;
}

} // namespace velmora
