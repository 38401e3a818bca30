#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

struct ShortcutBuild;

// A made Shortcut as the Shortcut and install pages show it; `present` is false for none.
struct BuildValue {
    Q_GADGET
    QML_VALUE_TYPE(buildValue)

    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString tokenId MEMBER tokenId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool isSigned MEMBER isSigned CONSTANT)
    Q_PROPERTY(QStringList steps MEMBER steps CONSTANT)
    Q_PROPERTY(QString host MEMBER host CONSTANT)
    Q_PROPERTY(QString say MEMBER say CONSTANT)
    Q_PROPERTY(QString prompt MEMBER prompt CONSTANT)
    Q_PROPERTY(QString endWord MEMBER endWord CONSTANT)
    Q_PROPERTY(bool hasEndWord MEMBER hasEndWord CONSTANT)

public:
    bool present = false;
    QString tokenId;
    QString name;
    bool isSigned = false;
    QStringList steps;  // setting it up on the phone, in the phone's language
    QString host;
    QString say;
    QString prompt;
    QString endWord;  // "" when the Shortcut is no conversation
    bool hasEndWord = false;  // a conversation's, which may be empty

    static BuildValue of(const ShortcutBuild& build);
    static BuildValue of(const std::optional<ShortcutBuild>& build);
    bool operator==(const BuildValue&) const = default;
};

} // namespace velmora
