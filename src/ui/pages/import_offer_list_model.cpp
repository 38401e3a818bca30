/*
 * Turns import offers into keyed rows and leaves it to the base list to fit them into the rows
 * already shown.
 */
#include "ui/pages/import_offer_list_model.hpp"

#include "ui/pages/qml_values.hpp"

namespace velmora {

ImportOfferListModel::ImportOfferListModel(QObject* parent) : KeyedListModel({"id", "label", "bot", "kept"}, parent) {}

void ImportOfferListModel::show(const std::vector<LegacyImport::Offer>& offers, const std::set<std::string>& kept)
{
    using QmlValues::text;
    QList<Row> rows;
    // The values follow the constructor's role order, with the id also serving as key.
    for (const auto& o : offers)
        rows.push_back({text(o.id), {text(o.id), text(o.label), text(o.botName), kept.contains(o.id)}});
    KeyedListModel::show(std::move(rows));
}

} // namespace velmora
