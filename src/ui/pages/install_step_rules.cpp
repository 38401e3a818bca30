/*
 * Decides what the install page offers, from the values passed in and without keeping state. The
 * phone column's rules map a delivery state to enabled cards and copy flags. The Mac checklist is
 * worked out in a chain: macFacts() reads the token's record, macState() weighs those facts
 * against the library, and macSteps() turns both into three rows. Titles and actions are returned
 * as keys, while notes and hints are already translated.
 */
#include "ui/pages/install_step_rules.hpp"

#include <algorithm>

#include "ui/activity_line.hpp"
#include "ui/home_status.hpp"

namespace velmora::InstallStep {

namespace {

using State = PhoneDelivery::State;

// The pointer leads into `tokens` and holds only as long as that vector is unchanged; it is null
// when the build's token is not in the list.
const TokenView* tokenOf(const ShortcutBuild& build, const std::vector<TokenView>& tokens)
{
    const auto it = std::find_if(tokens.begin(), tokens.end(), [&](const TokenView& t) { return t.id == build.tokenId; });
    return it == tokens.end() ? nullptr : &*it;
}

} // namespace

std::optional<TokenView> waiting(const std::vector<TokenView>& tokens)
{
    for (const TokenView& t : ShortcutList::visible(tokens)) {
        if (t.kind == TokenKind::ask && t.state == TokenState::pending)
            return t;
    }
    return std::nullopt;
}

Offers offers(State state, bool isSigned, bool appleSigning, bool copying, bool linking)
{
    // A phone takes only a signed file: an unsigned one is offered a signed copy instead of a link.
    const bool unsignedToSend = state == State::send && !isSigned;
    // Each card is disabled by the other's work, not by its own: copying = true clears qrEnabled
    // but leaves finderEnabled set. An unsigned build in `send` gives unsignedCopy = true and
    // qrEnabled = false, while its file can still be shown. The note is limited to the other
    // states, where a card makes a copy first.
    return Offers{
        .unsignedCopy = unsignedToSend,
        .finderEnabled = !linking,
        .qrEnabled = !copying && !unsignedToSend,
        .signNote = state != State::send && !appleSigning,
    };
}

CopyFlags copyFlags(State state, bool otherAccount)
{
    // A Shortcut that answers or is being tried stays, and the copy comes beside it; in the other
    // states the copy replaces it, and the account choice has no effect.
    if (offersAnother(state))
        return CopyFlags{.replacing = false, .otherAccount = otherAccount};
    return CopyFlags{.replacing = true, .otherAccount = false};
}

bool offersAnother(State state)
{
    return state == State::installed || state == State::trying;
}

std::string numberedSteps(const std::vector<std::string>& steps)
{
    // Steps "A" and "B" become "1. A", an empty line, then "2. B"; an empty list gives an empty
    // string.
    std::string out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0)
            out += "\n\n";
        out += std::to_string(i + 1) + ". " + steps[i];
    }
    return out;
}

std::string expiry(double expiresAtMs, const icu::Locale& locale, const icu::Calendar& calendar)
{
    return ActivityLine::shortTime(expiresAtMs, locale, calendar);
}

MacFacts macFacts(const ShortcutBuild& build, const std::vector<TokenView>& tokens,
                  const std::vector<std::string>& addedOnMac)
{
    MacFacts f;
    f.opened = std::find(addedOnMac.begin(), addedOnMac.end(), build.tokenId) != addedOnMac.end();
    // Without a token the remaining facts stay false; `opened` is set above because it needs only
    // the build's id.
    if (const TokenView* t = tokenOf(build, tokens)) {
        f.hasFile = t->hasFile;
        f.onDevice = t->usedAt.has_value() || t->state == TokenState::active;
        f.answeredHere = t->answeredHereAt.has_value();
        f.answeredElsewhere = t->answeredElsewhereAt.has_value();
    }
    return f;
}

MacAddState macState(const ShortcutBuild& build, const MacFacts& f,
                     const std::optional<std::vector<std::string>>& library)
{
    return InstallState::macAdd(build.name, f.hasFile, build.isSigned, f.opened, f.onDevice, library);
}

std::array<MacStep, 3> macSteps(const ShortcutBuild& build, const MacAddState& state, const MacFacts& f,
                                bool appleSigning, bool canSign, const Tr& tr)
{
    using Kind = MacAddState::Kind;
    // Where nothing can sign, a copy comes out unsigned too: no consent to ask, no copy to offer
    // for a signature.
    const bool asksConsent = canSign && !appleSigning;
    const bool added = state.kind == Kind::added;
    std::array<MacStep, 3> steps;

    MacStep& add = steps[0];
    add.done = added;
    add.current = !added;
    add.title = added ? "installAdded" : "installAdd";
    // These are the kinds where a file exists but something stands in the way or came out
    // differently; a missing file is no warning.
    add.warn = state.kind == Kind::needsSigning || state.kind == Kind::nameTaken || state.kind == Kind::renamed;
    // There is no default, so a new kind without a case would leave the row with no note and no
    // action.
    switch (state.kind) {
    case Kind::needsFile:
        add.note = asksConsent ? tr["signConsent"] : std::string();
        add.action = "makeCopy";
        break;
    case Kind::needsSigning:
        if (!canSign) {
            add.note = tr["noSigningTool"];
            break;
        }
        // The consent text is joined on only while consent is still open; otherwise the signing
        // note stands alone.
        add.note = asksConsent ? tr.sentences(tr["installSigning"], tr["signConsent"]) : tr["installSigning"];
        add.action = "makeCopy";
        break;
    case Kind::nameTaken:
        add.note = Tr::fmt(tr["installTaken"], {{"name", build.name}});
        add.hint = tr["installDeleteHow"];
        add.action = "openShortcuts";
        break;
    case Kind::ready:
        add.note = tr["installAddNote"];
        add.action = "add";
        break;
    case Kind::added:
        break;
    case Kind::renamed:
        add.note = Tr::fmt(tr["installRenamed"], {{"copy", state.copy}, {"name", build.name}});
        add.action = "showInShortcuts";
        break;
    }

    MacStep& here = steps[1];
    here.done = f.answeredHere;
    // The second row waits for the first one, so "try" is not offered before the Shortcut is
    // added. An answer here marks it done even if the first row is not.
    here.current = added && !f.answeredHere;
    here.title = f.answeredHere ? "installAnsweredHere" : "installTry";
    here.note = f.answeredHere ? std::string() : tr["installTryNote"];
    here.action = here.current ? "try" : "";

    MacStep& phone = steps[2];
    phone.done = f.answeredElsewhere;
    // Depends on the answer here alone, not on the first row.
    phone.current = f.answeredHere && !f.answeredElsewhere;
    phone.title = f.answeredElsewhere ? "installAnsweredThere" : "installOnPhone";
    phone.note = f.answeredElsewhere ? std::string() : build.say + " \u00B7 " + tr["installOnPhoneNote"];
    // Unlike "try", the tips are on offer before the row's turn comes, until an answer from
    // elsewhere arrives.
    phone.action = f.answeredElsewhere ? "" : "tips";
    return steps;
}

} // namespace velmora::InstallStep
