/*
 * Runs ICU regular expressions over UTF-8 or UTF-16 text with a small pool of matchers per
 * pattern. Each operation converts its input where needed and takes a Lease, which pops an idle
 * matcher or makes one and hands it back when the scope ends. A pattern that does not compile
 * throws at construction, while an ICU failure during a use yields the unchanged text, false, no
 * match or an early end of the walk.
 */
#include "core/text/regex.hpp"

#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/text/text.hpp"

namespace velmora::Text {

// The matchers kept between uses and the empty text they read meanwhile (declared first, so that
// it outlives them).
struct Regex::Kept {
    const icu::UnicodeString idleText;
    std::mutex lock;
    std::vector<std::unique_ptr<icu::RegexMatcher>> idle;
};

// A matcher on one input for one use, handed back when the use ends. The input outlives the lease.
class Regex::Lease {
public:
    Lease(const Regex& regex, const icu::UnicodeString& input)
        : kept_(*regex.kept_)
    {
        {
            // The lock covers only the pop: a matcher taken off the list belongs to this lease
            // alone, so the reset and the matching run unlocked.
            std::lock_guard<std::mutex> hold(kept_.lock);
            if (!kept_.idle.empty()) {
                matcher_ = std::move(kept_.idle.back());
                kept_.idle.pop_back();
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        if (matcher_)
            matcher_->reset(input);
        else
            matcher_.reset(regex.pattern_->matcher(input, status));
        if (U_FAILURE(status))
            matcher_.reset();
    }

    ~Lease()
    {
        if (!matcher_)
            return;
        // The matcher refers to its input instead of copying it, so it must let go before it
        // returns to the list.
        matcher_->reset(kept_.idleText);
        std::lock_guard<std::mutex> hold(kept_.lock);
        // With 8 already idle, matcher_ keeps its matcher and frees it as a member, after the lock
        // is released.
        if (kept_.idle.size() < keptMatchers)
            kept_.idle.push_back(std::move(matcher_));
    }

    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // None when the matcher could not be made.
    icu::RegexMatcher* get() const { return matcher_.get(); }

private:
    // More than the threads that use one pattern at once; any beyond are freed after their use.
    static constexpr std::size_t keptMatchers = 8;

    Kept& kept_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

Regex::Regex(std::string_view pattern)
    : kept_(std::make_unique<Kept>())
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    pattern_.reset(icu::RegexPattern::compile(toUnicode(pattern), 0, pe, status));
    if (U_FAILURE(status) || !pattern_)
        throw std::logic_error("regular expression does not compile: " + std::string(pattern));
}

// Defaulted here because Kept is incomplete in the header. A moved-from Regex has neither pattern
// nor pool, so it may only be assigned to or destroyed.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

icu::UnicodeString Regex::replaceAll(const icu::UnicodeString& text, const icu::UnicodeString& replacement) const
{
    const Lease lease(*this, text);
    icu::RegexMatcher* m = lease.get();
    if (!m)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = m->replaceAll(replacement, status);
    return U_FAILURE(status) ? text : out;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const
{
    return toUtf8(replaceAll(toUnicode(text), toUnicode(replacement)));
}

bool Regex::search(std::string_view text) const
{
    // Declared before the lease so that it is destroyed after it.
    const icu::UnicodeString input = toUnicode(text);
    const Lease lease(*this, input);
    icu::RegexMatcher* m = lease.get();
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->find(status);
    return U_SUCCESS(status) && found;
}

std::optional<std::string> Regex::firstMatch(std::string_view text) const
{
    const icu::UnicodeString input = toUnicode(text);
    const Lease lease(*this, input);
    icu::RegexMatcher* m = lease.get();
    UErrorCode status = U_ZERO_ERROR;
    if (!m || !m->find(status) || U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString found = m->group(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return toUtf8(found);
}

void Regex::forEachMatch(const icu::UnicodeString& text, const std::function<void(int32_t, int32_t)>& fn) const
{
    const Lease lease(*this, text);
    icu::RegexMatcher* m = lease.get();
    if (!m)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // Each find goes on from the previous match, and `end` is exclusive: "b+" on "abba" calls
    // fn(1, 3). The lease is held while fn runs, so fn may use this same Regex (it gets another
    // matcher) but must not change `text`.
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t start = m->start(status);
        const int32_t end = m->end(status);
        if (U_FAILURE(status))
            return;
        fn(start, end);
    }
}

} // namespace velmora::Text
