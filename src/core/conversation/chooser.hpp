#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/ask/slot_text.hpp"
#include "core/store/bot.hpp"
#include "core/store/lang.hpp"
#include "core/store/token_record.hpp"
#include "core/text/spoken_form.hpp"

namespace velmora {

// One bot offered by an entry Shortcut's menu.
struct EntryChoice {
    std::string key;
    std::string sessionId;
    std::string name;
    std::vector<std::string> aliases;

    static EntryChoice from(const Bot& bot);
    // The grant under which the chosen bot is asked.
    BotGrant grant() const { return {key, sessionId}; }
    // The name said for this bot: the first alias that is not blank (spaces and tabs), as stored; else `name`.
    std::string spoken() const;

    bool operator==(const EntryChoice&) const = default;
};

// The spoken vocabulary of the bot menu in one reply language.
struct ChooserText {
    std::string_view ask;
    std::string_view itemSeparator;
    std::string_view menuEnd;
    SlotText confirmText;   // around the spoken name of a near match
    bool spacedConfirm;     // Chinese: a Latin name stands apart from the Han words around it
    std::string_view notFound;
    std::string_view chosenSeparator;
    std::array<std::vector<std::string_view>, 9> numbers; // words for 1 to 9
    std::vector<std::string_view> numberPrefixes;
    std::vector<std::string_view> numberSuffixes;
    std::vector<std::string_view> yes;
    std::vector<std::string_view> no;

    // The confirming question for a near match.
    std::string confirm(std::string_view name) const;
    // "<ask> 1 <spoken>, 2 <spoken>.": every given choice, numbered from 1 in ASCII digits.
    std::string menu(const std::vector<EntryChoice>& choices) const;
    std::string chosen(std::string_view name, std::string_view prompt) const;

    // One per reply language, in allReplyLangs order.
    static const std::array<ChooserText, 11>& table();
    static const ChooserText& of(ReplyLang lang);
};

// Choosing a bot by what Siri heard. Pure functions; the only shared data are constant tables.
namespace Chooser {

// The spoken form in which names are compared (shared with the bot registry's name checks).
using SpokenForm::norm;

struct Match {
    enum class Kind { exact, fuzzy, none };
    Kind kind = Kind::none;
    std::size_t index = 0; // position in the choices; meaningful for exact and fuzzy

    static Match exact(std::size_t i) { return {Kind::exact, i}; }
    static Match fuzzy(std::size_t i) { return {Kind::fuzzy, i}; }
    static Match none() { return {}; }

    bool operator==(const Match& other) const
    {
        return kind == other.kind && (kind == Kind::none || index == other.index);
    }
};

// Builds, once, what matching needs: every language's word lists in normalised form and the Mandarin
// transliterator, about 200 ms together. Blocking and thread-safe; later calls return at once. The
// chooser's owner has it run off the core thread when it starts (ChooserTables); a call that comes
// first builds what it needs itself, on its own thread.
void prepare();
// True once prepare() has finished.
bool prepared();

// The normalised forms of the words.
std::set<std::string> words(const std::vector<std::string_view>& list);
bool isYes(std::string_view text, ReplyLang lang);
bool isNo(std::string_view text, ReplyLang lang);
// The menu number (1 to 9) the text says: a digit or a number word, with one prefix or suffix at most.
std::optional<int> number(std::string_view text, ReplyLang lang);
// Normalised words that never name a bot: yes, no and number words, "1" to "9", every language's end words.
const std::set<std::string>& reserved(ReplyLang lang);
// The normalised names by which the choice at `index` (a valid position) can be named, sorted.
std::vector<std::string> matchableNames(const std::vector<EntryChoice>& choices, std::size_t index, ReplyLang lang);
// Names (as stored) of the choices that no name can pick, only their number.
std::vector<std::string> ambiguousNames(const std::vector<EntryChoice>& choices, ReplyLang lang);
// Levenshtein distance over Unicode scalars.
std::size_t editDistance(std::u32string_view a, std::u32string_view b);
// The choice whose candidate names are clearly nearest to the text, if any.
std::optional<std::size_t> closest(std::string_view text, const std::vector<std::vector<std::string>>& names);
// What the user's words pick among the choices.
Match match(std::string_view text, const std::vector<EntryChoice>& choices, ReplyLang lang);

} // namespace Chooser

// The sample exchange shown for an entry Shortcut.
namespace EntryPreview {

struct Line {
    bool user = false; // true for what the user says
    std::string text;
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines(std::string_view phrase, const std::vector<EntryChoice>& bots, std::string_view siriLang);

} // namespace EntryPreview

} // namespace velmora
