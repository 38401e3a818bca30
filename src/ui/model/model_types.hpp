#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

#include "core/conversation/chooser.hpp"

// The small value types declared with the app model. All are plain values: copies are independent.
namespace velmora {

class BdkClient;

// One transient notice over the main window.
struct Toast {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(Kind kind MEMBER kind CONSTANT)

public:
    enum class Kind { success, error, info };
    Q_ENUM(Kind)

    QUuid id;  // new for every notice
    QString text;
    Kind kind = Kind::info;

    // How long a notice stays: 2400 ms for success and info; for an error 70 ms a user-perceived
    // character, within 6000 to 15000 ms.
    static std::int64_t lifetimeMs(const QString& text, Kind kind);

    bool operator==(const Toast&) const = default;
};

// What the user asked for when making a Shortcut.
struct ShortcutInput {
    std::string bot;                      // bot key
    std::optional<std::string> name;      // spoken name; none: derived
    std::optional<std::string> url;       // gateway address instead of the default
    std::optional<std::string> replaces;  // id of the issued token the new one replaces
    bool entry = false;                   // the user picks a bot by voice
    std::vector<std::string> bots;        // the bots an entry Shortcut offers
    std::optional<std::string> siriLang;  // none: the current setting
    bool conversation = false;            // a multi-turn Shortcut
    bool otherAccount = false;            // meant for another account

    // The spoken name as typed: every run of white space (line breaks too) made one space, spaces
    // trimmed at both ends; none when nothing is left.
    static std::optional<std::string> phrase(std::string_view text);

    bool operator==(const ShortcutInput&) const = default;
};

// Choices handed to the Shortcut page before the user edits them.
struct ShortcutDraft {
    std::optional<std::string> bot;
    std::optional<std::string> replaces;
    bool entry = false;
    std::optional<std::string> siriLang;
    bool conversation = false;

    bool operator==(const ShortcutDraft&) const = default;
};

// One problem of a Shortcut's spoken phrase, as shown. Identified by its code.
struct PhraseProblemView {
    std::string code;
    std::string text;
    bool blocking = false;  // the Shortcut cannot be made while it stands

    const std::string& id() const { return code; }
    bool operator==(const PhraseProblemView&) const = default;
};

// What a Shortcut about to be made will be like.
struct ShortcutPreview {
    std::string name;
    std::string prompt;
    std::string siriLang;
    std::string say;  // the phrase to say to Siri
    std::vector<std::string> alternatives;
    std::vector<PhraseProblemView> problems;
    std::vector<EntryPreview::Line> exchange;  // a sample exchange
    std::vector<std::string> numberOnly;       // entry bots that can be chosen only by number

    bool blocking() const;
    bool operator==(const ShortcutPreview&) const = default;
};

// One made Shortcut as shown to the user.
struct ShortcutBuild {
    std::string tokenId;
    std::string name;
    bool isSigned = false;
    std::vector<std::string> steps;  // the setup steps shown for it
    std::string host;                // the gateway host built into it
    std::string say;
    std::string prompt;
    std::optional<std::string> endWord;  // the word that ends a conversation

    bool operator==(const ShortcutBuild&) const = default;
};

// A one-time download link of a made Shortcut file.
struct DownloadLink {
    std::string url;
    double expiresAt = 0;  // ms since 1970

    bool operator==(const DownloadLink&) const = default;
};

// A notice naming a configured bot, shown by the bot page until dismissed. Identified by its key.
struct RenamedBotNotice {
    std::string key;
    std::string name;

    const std::string& id() const { return key; }
    bool operator==(const RenamedBotNotice&) const = default;
};

// A Shortcut file made during this run.
struct BuiltFile {
    std::filesystem::path file;
    std::string name;
    std::string baseUrl;
    bool isSigned = false;

    bool operator==(const BuiltFile&) const = default;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::Toast)
