#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QDBusVariant;

namespace velmora {

// One setting of the desktop portal (org.freedesktop.portal.Settings), read without blocking and
// followed through its SettingChanged signal. The value is invalid until the portal has answered,
// and stays so where there is no portal. Lives on the main thread.
class PortalSetting : public QObject {
    Q_OBJECT

public:
    PortalSetting(QString group, QString key, QObject* parent = nullptr);
    // Unwrapped of its D-Bus variants.
    const QVariant& value() const { return value_; }

    // `value` without the D-Bus variants around it (Read gives two levels, the signal one).
    static QVariant unwrap(const QVariant& value);

signals:
    // The portal told the setting's value (the first answer, or a change).
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void set(const QVariant& value);

    QString group_;
    QString key_;
    QVariant value_;
};

} // namespace velmora
