#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/locid.h>

#include "core/store/lang.hpp"
#include "ui/string_catalog.hpp"
#include "ui/ui_string_keys.hpp"

namespace velmora {

// The interface texts of one language with English as the fallback. A lookup never fails: a text
// missing in the language comes from English, one missing there too shows its key.
struct Tr {
    using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    Lang lang = Lang::en;
    StringTable table;
    StringTable fallback;  // empty for English itself

    std::string operator[](std::string_view key) const;
    // The language's text, else English, else none.
    std::optional<std::string> lookup(std::string_view key) const;

    // Replaces each "{name}" whose name has a value, in one pass over `text`: a value that holds
    // braces is never substituted again. Other braces stay as they are.
    static std::string fmt(std::string_view text, Values values);
    static std::string fmt(std::string_view text, const std::map<std::string, std::string, std::less<>>& values);

    // Two sentences one after the other as the language writes them: a space between them, none
    // in Japanese and Chinese, whose full stop closes a sentence by itself. An empty one adds nothing.
    std::string sentences(std::string_view first, std::string_view second) const;
    // What comes between two sentences: " ", or nothing in Japanese and Chinese.
    std::string_view sentenceGap() const;

    // "outcomeStopped" for a call the caller broke off; else "outcome.<code>" of the part before
    // the first ":", then "outcome.other", then the outcome itself.
    std::string outcomeLabel(std::string_view outcome) const;
    // The locale whose identifier is the language's code.
    icu::Locale locale() const;

    // Family texts by code, exactly as given; none (never the key) when no table has them.
    std::optional<std::string> errors(std::string_view code) const;
    std::optional<std::string> problems(std::string_view code) const;
    std::optional<std::string> outcome(std::string_view code) const;
    // The four lines "siriWhere.0" to "siriWhere.3", each as the subscript gives it.
    std::vector<std::string> siriWhere() const;

#include "ui/tr_accessors.inc"
};

// Tests on an activity outcome text.
namespace ActivityOutcome {

// The caller hung up before the answer.
bool stopped(std::string_view outcome);
// The question had reached the bot.
bool sent(std::string_view outcome);

} // namespace ActivityOutcome

} // namespace velmora
