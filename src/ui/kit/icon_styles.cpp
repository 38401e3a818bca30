/*
 * Turns the choice's text into an IconChoice, resolves that against the appearance and returns the
 * resulting style's text.
 */
#include "ui/kit/icon_styles.hpp"

#include <string>

#include "ui/icon_choice.hpp"

namespace velmora {

QString IconStyles::resolved(const QString& choice, bool dark)
{
    const IconChoice chosen = iconChoiceFrom(choice.toStdString()).value_or(IconChoice::automatic);
    return QString::fromStdString(std::string(rawValue(velmora::resolved(chosen, dark))));
}

} // namespace velmora
