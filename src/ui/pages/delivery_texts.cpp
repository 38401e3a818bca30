/*
 * Joins a label with a phrase: "Try", "" and "Home" give "Try: Home".
 */
#include "ui/pages/delivery_texts.hpp"

namespace velmora {

QString DeliveryTexts::bonus(const QString& label, const QString& say, const QString& name)
{
    return label + QStringLiteral(": ") + (say.isEmpty() ? name : say);
}

} // namespace velmora
