#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include "ui/install_state.hpp"
#include "ui/model/model_types.hpp"
#include "ui/pages/phone_delivery.hpp"
#include "ui/snapshot.hpp"
#include "ui/tr.hpp"

// The install page's rules: what it offers without a Shortcut, what the phone column offers in
// each delivery state, and the Mac checklist.
namespace velmora::InstallStep {

// The Shortcut offered while none is shown: the first visible pending one that asks a bot.
std::optional<TokenView> waiting(const std::vector<TokenView>& tokens);

// The sending section in one delivery state.
struct Offers {
    bool unsignedCopy = false;   // the offer to make a signed copy
    bool finderEnabled = false;  // the card that shows the file in the file manager
    bool qrEnabled = false;      // the card that makes a download link
    bool signNote = false;       // the note on signing consent

    bool operator==(const Offers&) const = default;
};
// `copying`: the file card is at work; `linking`: a link is being made.
Offers offers(PhoneDelivery::State state, bool isSigned, bool appleSigning, bool copying, bool linking);

// How a card's copy is made before it is delivered, in a state other than `send`.
struct CopyFlags {
    bool replacing = false;
    bool otherAccount = false;

    bool operator==(const CopyFlags&) const = default;
};
CopyFlags copyFlags(PhoneDelivery::State state, bool otherAccount);

// The phone column offers another copy (under its own title, with the other-account box) once
// the Shortcut answers or is being tried.
bool offersAnother(PhoneDelivery::State state);

// The steps numbered from 1 ("1. …"), an empty line between two.
std::string numberedSteps(const std::vector<std::string>& steps);

// When a download link stops working, as a time in the interface language's short style.
std::string expiry(double expiresAtMs, const icu::Locale& locale, const icu::Calendar& calendar);

// What the Mac checklist knows of the build's Shortcut.
struct MacFacts {
    bool hasFile = false;
    bool onDevice = false;  // used somewhere, or active
    bool opened = false;    // opened in this computer's Shortcuts app
    bool answeredHere = false;
    bool answeredElsewhere = false;

    bool operator==(const MacFacts&) const = default;
};
MacFacts macFacts(const ShortcutBuild& build, const std::vector<TokenView>& tokens,
                  const std::vector<std::string>& addedOnMac);
MacAddState macState(const ShortcutBuild& build, const MacFacts& facts,
                     const std::optional<std::vector<std::string>>& library);

// One row of the Mac checklist. `action` names its accessory: "makeCopy", "openShortcuts",
// "add", "showInShortcuts" (step 1), "try" (step 2), "tips" (step 3), "" for none.
struct MacStep {
    bool done = false;
    bool current = false;
    std::string title;
    std::string note;
    bool warn = false;
    std::string hint;
    std::string action;

    bool operator==(const MacStep&) const = default;
};
// `canSign`: something here can sign; without it an unsigned file is said to stay so.
std::array<MacStep, 3> macSteps(const ShortcutBuild& build, const MacAddState& state, const MacFacts& facts,
                                bool appleSigning, bool canSign, const Tr& tr);

} // namespace velmora::InstallStep
