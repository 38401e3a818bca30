#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct ShortcutDraft;

// Choices another page leaves for the Shortcut page; `present` is false for none.
struct DraftValue {
    Q_GADGET
    QML_VALUE_TYPE(draftValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString bot MEMBER bot CONSTANT)
    Q_PROPERTY(QString replaces MEMBER replaces CONSTANT)
    Q_PROPERTY(bool entry MEMBER entry CONSTANT)
    Q_PROPERTY(QString siriLang MEMBER siriLang CONSTANT)
    Q_PROPERTY(bool conversation MEMBER conversation CONSTANT)

public:
    bool present = false;
    QString bot;       // a bot key; "" for none
    QString replaces;  // a token id; "" for none
    bool entry = false;
    QString siriLang;  // a Siri locale code; "" for the current one
    bool conversation = false;

    static DraftValue of(const std::optional<ShortcutDraft>& draft);
    bool operator==(const DraftValue&) const = default;
};

} // namespace velmora
