#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/app_placement.hpp"
#include "ui/badge_style.hpp"
#include "ui/pages/presenter.hpp"

namespace velmora {

// The callout asking to move the program into the applications folder: none where it belongs.
namespace PlacementNotice {

struct Shown {
    BadgeStyle style;
    std::string textKey;

    bool operator==(const Shown&) const = default;
};

std::optional<Shown> of(AppPlacement placement);

} // namespace PlacementNotice

// The notices over every page: the placement callout. The import card reads the model's values
// (ModelView.legacy, importOffers, importKeep, importing).
class FirstRunPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The callout's text key; "" while the program runs from the applications folder.
    Q_PROPERTY(QString placementKey READ placementKey NOTIFY placementChanged)
    // A BadgeStyle.
    Q_PROPERTY(int placementStyle READ placementStyle NOTIFY placementChanged)

public:
    explicit FirstRunPresenter(QObject* parent = nullptr);

    QString placementKey() const;
    int placementStyle() const;

signals:
    void placementChanged();

private:
    std::optional<PlacementNotice::Shown> notice() const;
};

} // namespace velmora
