#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/credential_value.hpp"

namespace velmora {

struct Snapshot;

// The snapshot's single values: the settings, the key and the bot service's login. Its lists are
// ModelView's bots and tokens.
struct SnapshotValue {
    Q_GADGET
    QML_VALUE_TYPE(snapshotValue)

    Q_PROPERTY(QString siriLang MEMBER siriLang CONSTANT)
    Q_PROPERTY(QString siriLangBefore MEMBER siriLangBefore CONSTANT)
    Q_PROPERTY(QString phoneLang MEMBER phoneLang CONSTANT)
    Q_PROPERTY(bool appleSigning MEMBER appleSigning CONSTANT)
    Q_PROPERTY(QString gatewayURL MEMBER gatewayURL CONSTANT)
    Q_PROPERTY(bool usageCounts MEMBER usageCounts CONSTANT)
    Q_PROPERTY(bool usageAsked MEMBER usageAsked CONSTANT)
    Q_PROPERTY(bool updateCheck MEMBER updateCheck CONSTANT)
    Q_PROPERTY(QString login MEMBER login CONSTANT)
    Q_PROPERTY(velmora::CredentialValue credential MEMBER credential CONSTANT)

public:
    QString siriLang;        // a Siri locale code, "en-US"
    QString siriLangBefore;  // the one before the last change while remembered; else ""
    QString phoneLang;       // a language code, "pt-BR"
    bool appleSigning = false;
    QString gatewayURL;
    bool usageCounts = false;
    bool usageAsked = false;
    bool updateCheck = true;
    QString login;  // the bot service's own login: "none", "usable", "otherBackend" or "unreadable"
    CredentialValue credential;

    static SnapshotValue of(const Snapshot& snapshot);
    bool operator==(const SnapshotValue&) const = default;
};

} // namespace velmora
