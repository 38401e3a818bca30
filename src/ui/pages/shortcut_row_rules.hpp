#pragma once

#include <string>
#include <vector>

#include "ui/home_status.hpp"
#include "ui/model/model_types.hpp"
#include "ui/snapshot.hpp"
#include "ui/tr.hpp"

// What one row of the Shortcuts page shows of an issued Shortcut, and the drafts its menu hands
// to the Shortcut page. Pure: the snapshot and the texts are passed in.
namespace velmora::ShortcutRowRules {

// The bots' names (a key stands for a bot no longer configured), the Siri language's own name and
// the kind labels, without the empty ones, joined by " · ".
std::string details(const TokenView& token, const Snapshot& s, const Tr& tr);
// The labels of its kind (probe, lab), its mode (conversation, entry, earlier version) and of a
// Shortcut made for another account, in that order.
std::vector<std::string> kinds(const TokenView& token, const Tr& tr);
// When it was made: the abbreviated date and the short time in the interface language, in the
// user's time zone.
std::string made(const TokenView& token, const Tr& tr);
// Built for another gateway address, not used yet, working, or the key missing or rejected.
ShortcutStatus status(const TokenView& token, const Snapshot& s);
// "working", "notUsedYet", "needsUpdate", "retired" or "needsKey", as QML names it.
std::string_view statusName(ShortcutStatus status);

// The entries of the row's "more" menu besides revoke, which every row has.
struct Menu {
    bool changeLanguage = false;  // ask Shortcuts only
    bool conversation = false;    // ask Shortcuts that are not entry ones
    bool conversationOn = false;  // the conversation entry carries a check mark
    bool editBots = false;        // entry Shortcuts only
    bool operator==(const Menu&) const = default;
};
Menu menu(const TokenView& token);

// The Shortcut page's prefill that remakes the Shortcut in another language, and the one that
// remakes it with conversation switched over; both replace it.
ShortcutDraft languageDraft(const TokenView& token);
ShortcutDraft conversationDraft(const TokenView& token);

// The revoke confirmation's title (naming the Shortcut) and message.
std::string revokeTitle(const TokenView& token, const Tr& tr);
std::string revokeMessage(const Tr& tr);

} // namespace velmora::ShortcutRowRules
