/*
 * Decides between dark and light from two cached sources, the portal's colour scheme and the
 * application palette. dark() takes the scheme when it holds a value and the palette otherwise.
 * Both update paths compare dark() before and after, so changed() is emitted only when the
 * combined answer flips.
 */
#include "ui/model/system_appearance.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "ui/model/portal_setting.hpp"

namespace velmora {

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

} // namespace

PortalAppearance::PortalAppearance() : palette_(paletteIsDark())
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
    auto* scheme = new PortalSetting(appearanceGroup, schemeKey, this);
    // The portal's answer arrives through the event loop, so connecting after construction does
    // not miss it.
    connect(scheme, &PortalSetting::changed, this, [this, scheme] { setScheme(schemeIsDark(scheme->value())); });
}

bool PortalAppearance::dark() const
{
    return scheme_ ? *scheme_ : palette_;
}

std::optional<bool> PortalAppearance::schemeIsDark(const QVariant& value)
{
    bool ok = false;
    const uint scheme = PortalSetting::unwrap(value).toUInt(&ok);
    // An invalid or non-numeric value counts as no preference, which hands the decision back to
    // the palette.
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

void PortalAppearance::setScheme(std::optional<bool> dark)
{
    const bool before = this->dark();
    scheme_ = dark;
    if (this->dark() != before)
        emit changed();
}

bool PortalAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const bool before = dark();
        // Refreshed even while the scheme decides, so the fallback is current if the portal later
        // states no preference.
        palette_ = paletteIsDark();
        if (dark() != before)
            emit changed();
    }
    return SystemAppearance::eventFilter(watched, event);
}

bool PortalAppearance::paletteIsDark()
{
    // A palette needs a QGuiApplication; without one the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace velmora
