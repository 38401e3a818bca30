#pragma once

#include <set>
#include <string>
#include <vector>

#include "ui/pages/keyed_list_model.hpp"
#include "ui/pages/legacy_value.hpp"

namespace velmora {

// The earlier version's tokens the import card offers to keep, by id. Roles: id, label, bot (the
// bot's name), kept (the user chose to keep it).
class ImportOfferListModel : public velmora::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read ModelView.importOffers")

public:
    explicit ImportOfferListModel(QObject* parent = nullptr);
    void show(const std::vector<LegacyImport::Offer>& offers, const std::set<std::string>& kept);
};

} // namespace velmora
