#pragma once

#include <optional>

#include <QObject>
#include <QVariant>

namespace velmora {

// The desktop's light or dark mode, as the app reads and watches it. Lives on the main thread.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    virtual bool dark() const = 0;

signals:
    // The mode may have changed.
    void changed();
};

// The desktop portal's "color-scheme" of "org.freedesktop.appearance" over D-Bus, read without
// blocking and followed through its SettingChanged signal. Until the portal has answered, where
// there is none, or while it states no preference, the application palette's window colour
// decides (dark when its lightness is under half), followed through palette changes.
class PortalAppearance final : public SystemAppearance {
    Q_OBJECT

public:
    PortalAppearance();
    bool dark() const override;

    // The portal's value (however deeply wrapped in D-Bus variants): 1 is dark, 2 light, anything
    // else no preference.
    static std::optional<bool> schemeIsDark(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setScheme(std::optional<bool> dark);
    static bool paletteIsDark();

    std::optional<bool> scheme_;
    bool palette_ = false;
};

} // namespace velmora
