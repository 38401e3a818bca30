/*
 * Turns the place the program runs from into a callout's text key and style. Nothing is stored:
 * both getters go through notice(), which asks the model anew, and the forwarded placement signal
 * tells QML when to read them again.
 */
#include "ui/pages/first_run_presenter.hpp"

#include "ui/kit/kit_enums.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

// Running from the applications folder leaves the switch and gives no callout, a translocated
// program gets the danger style, and any other place only a warning.
std::optional<PlacementNotice::Shown> PlacementNotice::of(AppPlacement placement)
{
    switch (placement) {
    case AppPlacement::applications:
        break;
    case AppPlacement::translocated:
        return Shown{BadgeStyle::danger, "moveTranslocated"};
    case AppPlacement::elsewhere:
        return Shown{BadgeStyle::warning, "moveOutside"};
    }
    return std::nullopt;
}

FirstRunPresenter::FirstRunPresenter(QObject* parent) : Presenter(parent)
{
    // ModelView tells of it only when it changed.
    connect(ModelView::instance(), &ModelView::placementChanged, this, &FirstRunPresenter::placementChanged);
}

// Without a model there is no notice, just as in the right place.
std::optional<PlacementNotice::Shown> FirstRunPresenter::notice() const
{
    const AppModel* m = model();
    return m ? PlacementNotice::of(m->placement()) : std::nullopt;
}

QString FirstRunPresenter::placementKey() const
{
    const auto shown = notice();
    return shown ? QmlValues::text(shown->textKey) : QString();
}

int FirstRunPresenter::placementStyle() const
{
    const auto shown = notice();
    // Neutral is a filler for the case without a callout, where placementKey() is empty.
    return BadgeStyles::to(shown ? shown->style : BadgeStyle::neutral);
}

} // namespace velmora
