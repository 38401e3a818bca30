#pragma once

#include <optional>

#include <QObject>
#include <QVariant>

namespace velmora {

class PortalSetting;

// The desktop's "enable-animations" setting (org.gnome.desktop.interface through the desktop
// portal), read without blocking and followed. Until the portal has answered, or where there is
// none, animations are on.
class DesktopMotion : public QObject {
    Q_OBJECT

public:
    explicit DesktopMotion(QObject* parent = nullptr);
    // Whether the desktop asks for less motion (animations off).
    bool reduce() const { return animations_ == false; }

    // The portal's value however deeply wrapped in D-Bus variants; none unless it is a Boolean.
    static std::optional<bool> animationsOn(const QVariant& value);

signals:
    void changed();

private:
    std::optional<bool> animations_;
};

} // namespace velmora
