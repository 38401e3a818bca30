#include "core/text/regex.hpp"

#include <stdexcept>

#include "core/text/text.hpp"

namespace velmora::Text {

Regex::Regex(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    pattern_.reset(icu::RegexPattern::compile(toUnicode(pattern), 0, pe, status));
    if (U_FAILURE(status) || !pattern_)
        throw std::logic_error("regular expression does not compile: " + std::string(pattern));
}

icu::UnicodeString Regex::replaceAll(const icu::UnicodeString& text, const icu::UnicodeString& replacement) const
{
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to its input, which outlives it here.
    std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(text, status));
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString out = m->replaceAll(replacement, status);
    return U_FAILURE(status) ? text : out;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const
{
    return toUtf8(replaceAll(toUnicode(text), toUnicode(replacement)));
}

bool Regex::search(std::string_view text) const
{
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(input, status));
    if (U_FAILURE(status))
        return false;
    const bool found = m->find(status);
    return U_SUCCESS(status) && found;
}

std::optional<std::string> Regex::firstMatch(std::string_view text) const
{
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(input, status));
    if (U_FAILURE(status) || !m->find(status) || U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString found = m->group(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return toUtf8(found);
}

void Regex::forEachMatch(const icu::UnicodeString& text, const std::function<void(int32_t, int32_t)>& fn) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(text, status));
    if (U_FAILURE(status))
        return;
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        if (U_FAILURE(status))
            return;
        fn(start, end);
    }
}

} // namespace velmora::Text
