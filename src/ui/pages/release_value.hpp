#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct LatestRelease;

// A newer release found by the last release check; `present` is false while there is none.
struct ReleaseValue {
    Q_GADGET
    QML_VALUE_TYPE(releaseValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(QString notes MEMBER notes CONSTANT)

public:
    bool present = false;
    QString version;
    QString notes;  // "" when the release names none

    static ReleaseValue of(const std::optional<LatestRelease>& release);
    bool operator==(const ReleaseValue&) const = default;
};

} // namespace velmora
