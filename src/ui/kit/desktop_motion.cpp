/*
 * Holds the last answer of a PortalSetting as an optional Boolean and emits changed() only when a
 * new answer differs from it.
 */
#include "ui/kit/desktop_motion.hpp"

#include "ui/model/portal_setting.hpp"

namespace velmora {

DesktopMotion::DesktopMotion(QObject* parent) : QObject(parent)
{
    auto* setting = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::changed, this, [this, setting] {
        const auto on = animationsOn(setting->value());
        if (animations_ == on)
            return;
        // An answer that is not a Boolean stores nullopt here, which makes reduce() false again.
        animations_ = on;
        emit changed();
    });
}

std::optional<bool> DesktopMotion::animationsOn(const QVariant& value)
{
    const QVariant v = PortalSetting::unwrap(value);
    if (v.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return v.toBool();
}

} // namespace velmora
