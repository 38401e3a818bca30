#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/lang.hpp"

// Turns a bot's chat-formatted answer into text a voice can read aloud. Pure functions over
// patterns compiled once and shared by all threads; nothing here fails.
namespace velmora::Speech {

// Largest weighted share of foreign letters that is still spoken (after removing them).
inline constexpr double maxForeignShare = 0.2;

// Longest spoken answer in Unicode scalars, whatever the setting: about twenty minutes of speech.
inline constexpr int maxSpokenLimit = 20'000;

// The limit `speakable` uses for a spoken-length setting: at least 1, at most maxSpokenLimit, so a
// huge setting cannot make every answer cost its whole length in cleaning.
int spokenLimit(std::int64_t setting);

// A text a voice of the reply language can read; `partial` when foreign runs were removed.
struct Voiced {
    std::string text;
    bool partial = false;
    bool operator==(const Voiced&) const = default;
};

// Chat formatting stripped, white space collapsed, cut to `limit` Unicode scalars.
std::string speakable(std::string_view text, int limit);
// Absent when the text cannot be read by a voice of `lang`.
std::optional<Voiced> forVoice(std::string_view text, ReplyLang lang);

// Cut to `limit` scalars (at least 1), at the last sentence end when that keeps half; "…" appended.
std::string truncate(std::string_view text, int limit);
// The formatting rules and the trim of `speakable`, without the cut.
std::string sanitize(std::string_view text);
// Empty quotes and brackets, stray punctuation and white space tidied after foreign runs were removed.
std::string tidy(std::string_view text);
// The text without the characters the formatting rules drop wherever they stand: emphasis and table
// marks, emoji, skin tones, variation selector 16 and zero-width joiners.
std::string unmarked(std::string_view text);
// The text without the characters no voice sounds: Unicode's default-ignorable code points (soft
// hyphens, zero-width spaces and joiners, direction marks, variation selectors and the like).
std::string unsounded(std::string_view text);
// True when no letter of the text is foreign to a voice of `lang`.
bool readable(std::string_view text, ReplyLang lang);

// Builds every table the functions above use, for all reply languages: about 3 MB and several
// milliseconds that the first answer would otherwise pay. Safe to call from any thread, any number
// of times.
void prepare();

// Members of the speech trim set: ASCII white space, no-break spaces, the Unicode spaces and U+FEFF.
bool isTrimmed(char32_t c);
std::string trimEnd(std::string_view text);
std::string trim(std::string_view text);

} // namespace velmora::Speech
