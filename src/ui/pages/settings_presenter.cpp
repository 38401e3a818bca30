/*
 * Derives what the settings page shows from the model and caches it for QML. Each watched model
 * signal leads to modelChanged, which computes all the values afresh and emits the one shared
 * signal if any of them differs. The Siri and language options are built on request and need no
 * model.
 */
#include "ui/pages/settings_presenter.hpp"

#include <QVariantMap>

#include "ui/model/app_model.hpp"
#include "ui/pages/qml_values.hpp"
#include "ui/pages/settings_rules.hpp"

namespace velmora {

namespace {

QVariantList options(const std::vector<SettingsRules::Option>& list)
{
    QVariantList out;
    for (const auto& o : list)
        out << QVariantMap{{"value", QmlValues::text(o.value)}, {"label", QmlValues::text(o.label)}};
    return out;
}

} // namespace

SettingsPresenter::SettingsPresenter(QObject* parent) : Presenter(parent)
{
    watch({&AppModel::trChanged, &AppModel::loginItemChanged, &AppModel::prefsChanged, &AppModel::snapshotChanged,
           &AppModel::legacyChanged, &AppModel::importingChanged, &AppModel::updateChanged});
    // Fills the cached values once at construction, before any watched signal has come.
    modelChanged();
}

QVariantList SettingsPresenter::siriOptions()
{
    return options(SettingsRules::siriOptions());
}

QVariantList SettingsPresenter::languageOptions()
{
    return options(SettingsRules::languageOptions());
}

void SettingsPresenter::modelChanged()
{
    const AppModel* m = model();
    const Tr& T = m ? m->tr() : Presenter::tr();
    // The labels are translated, so a language change makes this list differ while its stored
    // values stay the same.
    const QVariantList appearances = options({{std::string(rawValue(Appearance::system)), T.themeSystem()},
                                              {std::string(rawValue(Appearance::light)), T.themeLight()},
                                              {std::string(rawValue(Appearance::dark)), T.themeDark()}});
    // Without a model all three switches are false.
    const bool loginOn = m && SettingsRules::loginSwitchOn(m->loginItem());
    const bool importEnabled = m && SettingsRules::importEnabled(m->canImport(), m->importing(), m->prefs().importDismissed);
    const bool showsUpdate = m && m->update() && AppModel::isOpenableRelease(*m->update());
    // A property added under the shared signal has to join this comparison too, or a change to it
    // alone would be dropped here.
    if (appearances == appearanceOptions_ && loginOn == loginOn_ && importEnabled == importEnabled_
        && showsUpdate == showsUpdate_)
        return;
    appearanceOptions_ = appearances;
    loginOn_ = loginOn;
    importEnabled_ = importEnabled;
    showsUpdate_ = showsUpdate;
    emit changed();
}

} // namespace velmora
