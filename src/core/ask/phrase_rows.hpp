#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/ask/slot_text.hpp"
#include "core/store/lang.hpp"

namespace velmora {

// How Shortcut names and prompts are phrased for Siri in one reply language.
struct PhraseRow {
    // A word a Shortcut name should not begin with; `strong` ones made a Chinese HomePod search the web.
    struct BadStart {
        std::string_view word;
        bool strong;
    };

    std::string_view script;                 // ICU pattern (anchored) of names Siri can hear
    bool spaced;                             // words are separated by spaces
    std::span<const std::string_view> products; // spoken names of the bot service offered as names
    std::span<const BadStart> badStarts;
    SlotText promptWithBot;                  // takes the Shortcut's spoken name
    std::string_view promptWithoutBot;
    std::string_view probeName;              // name of a wait-probe Shortcut
    std::string_view labName;                // name of a lab Shortcut

    // Whether Siri in this language can hear `phrase`: with every "vare zid" (any case) taken out,
    // white space folded and trimmed, the rest is empty or wholly in the row's script.
    bool scriptMatches(std::string_view phrase) const;

    // One row per reply language, in allReplyLangs order.
    static const std::array<PhraseRow, 11>& rows();
    static const PhraseRow& of(ReplyLang lang);
};

} // namespace velmora
