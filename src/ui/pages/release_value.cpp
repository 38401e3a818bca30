/*
 * Converts an optional release into the value QML reads; without one, present stays false and both
 * texts stay empty.
 */
#include "ui/pages/release_value.hpp"

#include "core/housekeeping/usage_state.hpp"
#include "ui/pages/qml_values.hpp"

namespace velmora {

ReleaseValue ReleaseValue::of(const std::optional<LatestRelease>& release)
{
    if (!release)
        return {};
    return ReleaseValue{true, QmlValues::text(release->version), QmlValues::text(release->notes)};
}

} // namespace velmora
