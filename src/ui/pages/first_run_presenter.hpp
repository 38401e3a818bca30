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

// The notices over every page: the placement callout and the import card's button title. The
// card's other values are the model's (ModelView.legacy, importOffers, importKeep, importing).
class FirstRunPresenter : public velmora::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // The callout's text key; "" while the program runs from the applications folder.
    Q_PROPERTY(QString placementKey READ placementKey NOTIFY placementChanged)
    // A BadgeStyle.
    Q_PROPERTY(int placementStyle READ placementStyle NOTIFY placementChanged)
    // "importing" while an import runs, else "importButton".
    Q_PROPERTY(QString importKey READ importKey NOTIFY importKeyChanged)

public:
    explicit FirstRunPresenter(QObject* parent = nullptr);

    QString placementKey() const;
    int placementStyle() const;
    QString importKey() const;

signals:
    void placementChanged();
    void importKeyChanged();

private:
    std::optional<PlacementNotice::Shown> notice() const;
};

} // namespace velmora
