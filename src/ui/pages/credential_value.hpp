#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct CredentialView;

// The API key in use as the pages see it: never the key itself.
struct CredentialValue {
    Q_GADGET
    QML_VALUE_TYPE(credentialValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    Q_PROPERTY(QString access MEMBER access CONSTANT)

public:
    bool present = false;  // a key is in use
    QString source;        // "saved" or "bdk-login"; "" without a key
    QString access;        // "unchecked", "ok" or "rejected"; "" without a key

    static CredentialValue of(const std::optional<CredentialView>& credential);
    bool operator==(const CredentialValue&) const = default;
};

} // namespace velmora
