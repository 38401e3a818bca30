/*
 * Reads one desktop portal setting over the session bus and keeps following it. The constructor
 * subscribes to the change signal, then sends an asynchronous Read; the reply and later signals
 * both end in set(), which strips the D-Bus variants, stores the value and emits changed().
 * Without a session bus neither is set up and the value stays invalid.
 */
#include "ui/model/portal_setting.hpp"

#include <utility>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace velmora {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int readTimeoutMs = 5000;

} // namespace

PortalSetting::PortalSetting(QString group, QString key, QObject* parent)
    : QObject(parent), group_(std::move(group)), key_(std::move(key))
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the Read goes out, so a change made while the read is under way is not
    // missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << group_ << key_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, readTimeoutMs), this);
    // The watcher is a child of this object, so a pending read ends with it. An error reply, such
    // as a timeout, or one without arguments leaves the value as it was.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusMessage reply = w->reply();
        w->deleteLater();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            set(reply.arguments().first());
    });
}

QVariant PortalSetting::unwrap(const QVariant& value)
{
    QVariant v = value;
    // Takes off at most four levels; a plain value passes through unchanged.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

void PortalSetting::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The subscription is not narrowed to one setting, so signals about others arrive here and are
    // dropped.
    if (group == group_ && key == key_)
        set(QVariant::fromValue(value));
}

void PortalSetting::set(const QVariant& value)
{
    value_ = unwrap(value);
    emit changed();
}

} // namespace velmora
