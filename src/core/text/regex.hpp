#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/regex.h>

namespace velmora::Text {

// An ICU regular expression compiled once (no flags) and shared by all threads. A use borrows a
// matcher kept from an earlier one (as many are kept as threads use the pattern at the same moment),
// so matchers are not made per call; a kept matcher reads an empty text of its own, never the input
// of a call that has ended.
class Regex {
public:
    // A pattern is a constant of the program: one that does not compile throws std::logic_error.
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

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
    class Lease;
    struct Kept;

    std::unique_ptr<icu::RegexPattern> pattern_;
    // After the pattern, so that the kept matchers go first.
    std::unique_ptr<Kept> kept_;
};

} // namespace velmora::Text
