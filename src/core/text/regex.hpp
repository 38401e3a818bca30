#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/regex.h>

namespace velmora::Text {

// An ICU regular expression compiled once (no flags) and shared: every use makes its own matcher,
// so one instance serves all threads.
class Regex {
public:
    // A pattern is a constant of the program: one that does not compile throws std::logic_error.
    explicit Regex(std::string_view pattern);

    // Every match replaced by `replacement`, an ICU template ("$1" is the first group).
    icu::UnicodeString replaceAll(const icu::UnicodeString& text, const icu::UnicodeString& replacement) const;
    std::string replaceAll(std::string_view text, std::string_view replacement) const;
    // Whether the pattern matches anywhere in the text.
    bool search(std::string_view text) const;
    // The text of the first match, none when there is none (or the matcher fails).
    std::optional<std::string> firstMatch(std::string_view text) const;
    // Calls fn(start, end), in UTF-16 offsets, for every match from left to right.
    void forEachMatch(const icu::UnicodeString& text, const std::function<void(int32_t, int32_t)>& fn) const;

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

} // namespace velmora::Text
