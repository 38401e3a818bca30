#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/ask/phone_steps.hpp"
#include "core/ask/phrase_rows.hpp"
#include "core/error.hpp"
#include "core/store/lang.hpp"
#include "core/store/token_record.hpp"

namespace velmora {

// One thing Siri or the phone is likely to do wrong with a spoken name.
struct PhraseProblem {
    enum class Code { wrongScript, badStart, searchStart, unsafeChars, inUse };

    Code code;
    std::string message;  // one or two English sentences
    bool blocking = false; // unsafeChars and inUse; the others are warnings

    bool operator==(const PhraseProblem&) const = default;
};

// "wrong-script", "bad-start", "search-start", "unsafe-chars", "in-use".
std::string_view text(PhraseProblem::Code code);

// A Shortcut's spoken name, its prompt and languages, the other usable names and the name's problems.
struct ShortcutProfile {
    std::string siriLang;
    Lang phoneLang = Lang::en;
    ReplyLang replyLang = ReplyLang::en;
    std::string name; // trimmed, 1 to 60 UTF-16 units
    std::string prompt;
    std::string speakLang; // always siriLang
    std::string probeName;
    std::string labName;
    std::vector<std::string> alternatives;
    std::vector<PhraseProblem> problems;

    // The phone setup steps in phoneLang for `name` (the profile's own when none) reaching `host`.
    std::array<std::string, Profile::stepCount> steps(std::string_view host,
                                                      std::optional<std::string_view> name = std::nullopt) const;

    bool operator==(const ShortcutProfile&) const = default;
};

// Settles a Shortcut's spoken name from the bot's name, the languages, what the user typed and
// the phrases other Shortcuts use. Pure.
namespace Profile {

class ProfileError : public Error {
public:
    using Error::Error;
};

// `name`: what the user typed; `keep`: a name to keep while it is usable (the replaced
// Shortcut's); `taken`: phrases of other Shortcuts. Throws ProfileError for an unknown Siri
// locale or phone language and for a chosen name that is empty or over 60 UTF-16 units.
ShortcutProfile make(std::string_view botName, std::string_view siriLang, std::string_view phoneLang,
                     const std::optional<std::string>& name, const std::optional<std::string>& keep,
                     const std::vector<std::string>& taken);
// The same for an entry Shortcut, which has no bot name.
ShortcutProfile entry(std::string_view siriLang, std::string_view phoneLang, const std::optional<std::string>& name,
                      const std::optional<std::string>& keep, const std::vector<std::string>& taken);

// The problems of one phrase, in check order, at most one of each check.
std::vector<PhraseProblem> problems(std::string_view phrase, const PhraseRow& row,
                                    const std::vector<std::string>& taken);
// Whether the phrase is the app's own name ("Velmora", "vel mora", "Vel-Mora").
bool soundsLikeApp(std::string_view phrase);
// The labels of the issued tokens other than retired ones, `replaces` and the ids of its takeover
// `chain`, in the given order.
std::vector<std::string> takenPhrases(const std::vector<TokenInfo>& tokens, const std::optional<std::string>& replaces,
                                      const std::unordered_set<std::string>& chain);

} // namespace Profile

} // namespace velmora
