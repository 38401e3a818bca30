/*
 * Copies the app's preferences into a value for QML.
 */
#include "ui/pages/prefs_value.hpp"

#include "ui/app_prefs.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

PrefsValue PrefsValue::of(const AppPrefs& p)
{
    using QmlValues::text;
    // Fields are filled by position, so this order must match the declaration; an install target
    // not chosen becomes an empty string.
    return PrefsValue{p.keepAwake,
                      text(rawValue(p.appearance)),
                      text(rawValue(p.icon)),
                      p.importDismissed,
                      p.macHintsDone,
                      p.installTarget ? text(rawValue(*p.installTarget)) : QString(),
                      QmlValues::texts(p.addedOnMac),
                      p.showMenuBar};
}

} // namespace velmora
