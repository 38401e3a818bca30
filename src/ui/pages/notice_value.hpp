#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct RenamedBotNotice;

// The notice naming a configured bot whose name the bot service gave a new session; `present`
// is false while there is none.
struct NoticeValue {
    Q_GADGET
    QML_VALUE_TYPE(noticeValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

public:
    bool present = false;
    QString key;
    QString name;

    static NoticeValue of(const std::optional<RenamedBotNotice>& notice);
    bool operator==(const NoticeValue&) const = default;
};

} // namespace velmora
