/*
 * Gathers the model's state into the values the home page binds to, leaving the decisions to
 * HomeRules and HomeStatus. Each watched change runs modelChanged(), which works out every value
 * again and emits one signal. The tap targets are not kept: they combine the stored line or tile
 * with the snapshot at the moment of the tap.
 */
#include "ui/pages/home_presenter.hpp"

#include "core/store/file_util.hpp"
#include "ui/model/app_model.hpp"
#include "ui/pages/page_task.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

namespace {

QString markName(TileMark mark)
{
    switch (mark) {
    case TileMark::ok:
        return QStringLiteral("ok");
    case TileMark::problem:
        return QStringLiteral("problem");
    case TileMark::neutral:
        break;
    }
    return QStringLiteral("neutral");
}

// The refresh waits for the start to finish, so it reads the state after the attempt rather than
// before it.
UiTask<void> startThenRefresh(AppModel* m)
{
    co_await m->startGateway();
    co_await m->refresh();
}

} // namespace

TileValue TileValue::of(const TileState& state)
{
    return {QmlValues::text(state.value), markName(state.mark), QmlValues::text(HomeRules::markSymbol(state.mark)),
            QmlValues::text(state.fix), QmlValues::text(HomeRules::stackedValue(state.value))};
}

HomePresenter::HomePresenter(QObject* parent) : Presenter(parent)
{
    // Covers the model values that modelChanged() reads; a value added there needs its signal
    // here, or the page keeps showing the old one.
    watch({&AppModel::statusChanged, &AppModel::startFailedChanged, &AppModel::snapshotChanged,
           &AppModel::activityChanged, &AppModel::prefsChanged, &AppModel::asksUsageChanged, &AppModel::trChanged});
    modelChanged();
}

void HomePresenter::modelChanged()
{
    const AppModel* m = model();
    const Snapshot blank;
    const Tr none;
    const Snapshot& s = m ? m->snapshot() : blank;
    const Tr& T = m ? m->tr() : none;
    const AppModel::OptionalStatus status = m ? m->status() : std::nullopt;
    const AppPrefs prefs = m ? m->prefs() : AppPrefs{};

    line_ = HomeRules::statusLine(HomeRules::gateway(status, s, m && m->startFailed()));
    keyTile_ = HomeStatus::key(s, T);
    shortcutsTile_ = HomeStatus::shortcuts(s, T);
    // The clock is read only here, so the tile keeps the result for this moment until the next
    // model change.
    lastTile_ = HomeStatus::last(status, T, FileUtil::nowMs());
    hasActivity_ = m && !m->activity().empty();
    notices_ = HomeRules::notices(m && m->asksUsage(), status, prefs.keepAwake, prefs.macHintsDone);
    emit changed();
}

void HomePresenter::startAgain()
{
    // Without a model a press does nothing.
    if (AppModel* m = model())
        spawn(startThenRefresh(m));
}

QString HomePresenter::statusTarget() const
{
    const AppModel* m = model();
    // Only an unfinished setup sets the link, so for a running, stopped or failed gateway the
    // target is empty.
    if (!m || !line_.link)
        return {};
    return QmlValues::text(rawValue(Flow::startPage(m->snapshot())));
}

QString HomePresenter::shortcutsTarget() const
{
    const AppModel* m = model();
    const Snapshot blank;
    // The tile may carry its own page; the snapshot matters when the target is a setup step.
    return QmlValues::text(rawValue(HomeRules::shortcutsTarget(shortcutsTile_, m ? m->snapshot() : blank)));
}

} // namespace velmora
