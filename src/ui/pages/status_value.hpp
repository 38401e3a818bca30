#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct GatewayStatus;

// The gateway's status as last read; `present` is false until the first read.
struct StatusValue {
    Q_GADGET
    QML_VALUE_TYPE(statusValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(bool running MEMBER running CONSTANT)
    Q_PROPERTY(int port MEMBER port CONSTANT)
    Q_PROPERTY(bool awake MEMBER awake CONSTANT)
    Q_PROPERTY(bool textHistory MEMBER textHistory CONSTANT)
    Q_PROPERTY(double lastAt MEMBER lastAt CONSTANT)
    Q_PROPERTY(QString lastOutcome MEMBER lastOutcome CONSTANT)

public:
    bool present = false;
    bool running = false;
    int port = 0;
    bool awake = false;
    bool textHistory = false;
    double lastAt = -1;   // the newest answer, ms since 1970; -1: none
    QString lastOutcome;  // its outcome code; "" with none

    static StatusValue of(const std::optional<GatewayStatus>& status);
    bool operator==(const StatusValue&) const = default;
};

} // namespace velmora
