#include "core/ask/speech.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uniset.h>

#include "core/text/regex.hpp"
#include "core/text/text.hpp"

namespace velmora::Speech {

namespace {

using Text::Regex;

bool isSpeechSpace(char16_t c)
{
    return isTrimmed(c);
}

// First position at or after `from` holding `target`, or the length. Successive queries from
// non-decreasing positions cost linear time in all: a failed search is remembered.
class NextOf {
public:
    NextOf(const char16_t* text, int32_t length, char16_t target) : s_(text), n_(length), target_(target) {}

    int32_t at(int32_t from)
    {
        if (from >= asked_ && from <= found_)
            return found_;
        int32_t i = std::max(from, 0);
        while (i < n_ && s_[i] != target_)
            ++i;
        asked_ = from;
        found_ = i;
        return i;
    }

private:
    const char16_t* s_;
    int32_t n_;
    char16_t target_;
    int32_t asked_ = 1;
    int32_t found_ = 0;
};

// Images `!\[[^\]]*\]\([^)]*\)` (replaced by nothing) and links `\[([^\]]+)\]\([^)]*\)` (replaced by
// their text), matched as the pattern engine would, leftmost first without overlap. The scan is ours
// because the engine retries every "[" against the rest of the text: quadratic on a run of brackets.
icu::UnicodeString bracketed(const icu::UnicodeString& input, bool images)
{
    const char16_t* s = input.getBuffer();
    const int32_t n = input.length();
    NextOf closeBracket(s, n, u']');
    NextOf closeParen(s, n, u')');
    icu::UnicodeString out;
    int32_t copied = 0;
    int32_t i = 0;
    while (i < n) {
        const int32_t open = images ? i + 1 : i;
        if (open + 1 < n && s[open] == u'[' && (!images || s[i] == u'!')) {
            const int32_t close = closeBracket.at(open + 1);
            if (close < n - 1 && (images || close > open + 1) && s[close + 1] == u'(') {
                const int32_t end = closeParen.at(close + 2);
                if (end < n) {
                    out.append(input, copied, i - copied);
                    if (!images)
                        out.append(input, open + 1, close - open - 1);
                    i = copied = end + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    if (copied == 0)
        return input;
    out.append(input, copied, n - copied);
    return out;
}

bool isLineEnd(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// List and heading marks at line starts, as `(?m)^W*(?:[#>]+|[-*+]|[0-9]+\.)W+` (W the speech white-space
// class) replaced by nothing. Our own scan: the engine rescans a run of blank lines from each of its line
// starts, which is quadratic on many blank lines. Line starts are where the engine tries them: the text's
// start and every position after a line terminator, but not between CR and LF.
icu::UnicodeString lineMarks(const icu::UnicodeString& input)
{
    const char16_t* s = input.getBuffer();
    const int32_t n = input.length();
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // The white-space run from a line start ends where the run holding it ends.
    int32_t runFrom = -1;
    int32_t runEnd = -1;
    int32_t failedAt = -1;
    icu::UnicodeString out;
    int32_t copied = 0;
    int32_t p = 0;
    while (p < n) {
        const bool lineStart =
            p == 0 || (isLineEnd(s[p - 1]) && !(s[p - 1] == u'\r' && s[p] == u'\n'));
        if (!lineStart) {
            ++p;
            continue;
        }
        if (!(p >= runFrom && p <= runEnd)) {
            runFrom = p;
            runEnd = p;
            while (runEnd < n && isSpeechSpace(s[runEnd]))
                ++runEnd;
        }
        const int32_t q = runEnd;
        int32_t r = -1;
        if (q != failedAt && q < n) {
            if (s[q] == u'#' || s[q] == u'>') {
                r = q;
                while (r < n && (s[r] == u'#' || s[r] == u'>'))
                    ++r;
            } else if (s[q] == u'-' || s[q] == u'*' || s[q] == u'+') {
                r = q + 1;
            } else if (isDigit(s[q])) {
                r = q;
                while (r < n && isDigit(s[r]))
                    ++r;
                r = (r < n && s[r] == u'.') ? r + 1 : -1;
            }
        }
        if (r < 0 || r >= n || !isSpeechSpace(s[r])) {
            failedAt = q;
            ++p;
            continue;
        }
        int32_t t = r;
        while (t < n && isSpeechSpace(s[t]))
            ++t;
        out.append(input, copied, p - copied);
        p = copied = t;
    }
    if (copied == 0)
        return input;
    out.append(input, copied, n - copied);
    return out;
}

// Characters the formatting rules drop wherever they stand.
constexpr std::string_view emphasisMarks = R"([*_~|])";
constexpr std::string_view emojiMarks = R"([\p{Extended_Pictographic}\p{Emoji_Modifier}\x{FE0F}\x{200D}])";

struct Rule {
    std::unique_ptr<Regex> pattern;
    icu::UnicodeString replacement;
    icu::UnicodeString (*scan)(const icu::UnicodeString&) = nullptr;

    icu::UnicodeString apply(const icu::UnicodeString& s) const
    {
        return scan ? scan(s) : pattern->replaceAll(s, replacement);
    }
};

Rule rule(std::string_view pattern, std::string_view replacement)
{
    return Rule{std::make_unique<Regex>(pattern), Text::toUnicode(replacement), nullptr};
}

Rule scanned(icu::UnicodeString (*scan)(const icu::UnicodeString&))
{
    return Rule{nullptr, {}, scan};
}

// The formatting rules, in order.
const std::vector<Rule>& rules()
{
    static const std::vector<Rule> table = [] {
        // The white-space class that several rules share.
        const std::string ws(Text::jsRegexSpaceClass);
        std::vector<Rule> r;
        // Fenced code blocks, lazily from fence to fence, across lines.
        r.push_back(rule("```[" + ws + R"(\S]*?```)", " "));
        // Inline code: the marks go, the code stays.
        r.push_back(rule(R"(`([^`]*)`)", "$1"));
        // Images with their alt text.
        r.push_back(scanned([](const icu::UnicodeString& s) { return bracketed(s, true); }));
        // Links: the link text stays.
        r.push_back(scanned([](const icu::UnicodeString& s) { return bracketed(s, false); }));
        // Bare web addresses.
        r.push_back(rule("https?://[^" + ws + "]+", ""));
        // List and heading marks at line starts; a mark must be followed by white space ("-5" stays).
        r.push_back(scanned(lineMarks));
        // Emphasis and table characters.
        r.push_back(rule(emphasisMarks, ""));
        // Emoji, skin tones, variation selector 16, zero-width joiners.
        r.push_back(rule(emojiMarks, ""));
        // White space runs, line breaks included.
        r.push_back(rule("[" + ws + "]+", " "));
        return r;
    }();
    return table;
}

const Regex& boundary()
{
    static const Regex re(R"([。！？；.!?;])");
    return re;
}

constexpr std::string_view extraScripts(ReplyLang lang)
{
    switch (lang) {
    case ReplyLang::ru:
        return R"(\p{Script=Cyrillic})";
    case ReplyLang::ja:
        return R"(\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana})";
    case ReplyLang::ko:
        return R"(\p{Script=Hangul})";
    case ReplyLang::zhCN:
    case ReplyLang::zhTW:
        return R"(\p{Script=Han})";
    default:
        return "";
    }
}

std::string unreadableClass(ReplyLang lang)
{
    return std::string(R"([^\P{L}\p{Script=Latin}\p{Script=Common}\p{Script=Inherited})") +
           std::string(extraScripts(lang)) + "]";
}

// Per reply language: the unreadable class as a set (for the per-letter test), as a pattern and as runs.
struct Foreign {
    icu::UnicodeSet letter;
    Regex unreadable;
    Regex runs;
};

icu::UnicodeSet makeSet(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(Text::toUnicode(pattern), status);
    if (U_FAILURE(status))
        std::abort();
    set.freeze();
    return set;
}

const Foreign& foreign(ReplyLang lang)
{
    static const std::array<Foreign, allReplyLangs.size()> table = [] {
        auto make = [](ReplyLang l) {
            const std::string cls = unreadableClass(l);
            return Foreign{makeSet(cls), Regex(cls), Regex("(?:" + cls + R"(\p{M}*)+)")};
        };
        return std::array<Foreign, allReplyLangs.size()>{
            make(allReplyLangs[0]), make(allReplyLangs[1]), make(allReplyLangs[2]), make(allReplyLangs[3]),
            make(allReplyLangs[4]), make(allReplyLangs[5]), make(allReplyLangs[6]), make(allReplyLangs[7]),
            make(allReplyLangs[8]), make(allReplyLangs[9]), make(allReplyLangs[10])};
    }();
    return table[static_cast<std::size_t>(lang)];
}

const icu::UnicodeSet& dense()
{
    static const icu::UnicodeSet set =
        makeSet(R"([\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}])");
    return set;
}

const Regex& letter()
{
    static const Regex re(R"(\p{L})");
    return re;
}

const Regex& letterOrDigit()
{
    static const Regex re(R"([\p{L}\p{N}])");
    return re;
}

struct Tidy {
    Regex emptyPairs{R"re((?:"\s*"|“\s*”|'\s*'|‘\s*’|「\s*」|『\s*』|\(\s*\)|（\s*）|\[\s*\]|《\s*》|«\s*»))re"};
    Regex spaceBeforePunct{R"(\s+([,.;:!?，。！？；：、]))"};
    Regex punctRun{R"(([,，、;；:：])(?:\s*[,，、;；:：])+)"};
    Regex punctBeforeEnd{R"([,，、;；:：]\s*([.。!！?？]))"};
    Regex leading{R"(^[\s,，、;；:：.。]+)"};
    Regex spaces{R"(\s+)"};
};

const Tidy& tidyPatterns()
{
    static const Tidy t;
    return t;
}

template <class Pred>
icu::UnicodeString trimmed(const icu::UnicodeString& s, Pred pred)
{
    int32_t start = 0;
    int32_t end = s.length();
    while (start < end && pred(s.char32At(start)))
        start = s.moveIndex32(start, 1);
    while (end > start) {
        const int32_t prev = s.moveIndex32(end, -1);
        if (!pred(s.char32At(prev)))
            break;
        end = prev;
    }
    return icu::UnicodeString(s, start, end - start);
}

} // namespace

bool isTrimmed(char32_t c)
{
    return Text::isJsRegexSpace(c);
}

std::string trimEnd(std::string_view text)
{
    std::size_t end = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = Text::nextScalar(text, pos);
        if (!isTrimmed(c))
            end = pos;
    }
    return std::string(text.substr(0, end));
}

int spokenLimit(std::int64_t setting)
{
    return static_cast<int>(std::clamp<std::int64_t>(setting, 1, maxSpokenLimit));
}

std::string unmarked(std::string_view text)
{
    static const icu::UnicodeSet marks = makeSet("[" + std::string(emphasisMarks) + std::string(emojiMarks) + "]");
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t from = pos;
        if (!marks.contains(static_cast<UChar32>(Text::nextScalar(text, pos))))
            out.append(text, from, pos - from);
    }
    return out;
}

std::string trim(std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!isTrimmed(Text::nextScalar(text, pos)))
            break;
        start = pos;
    }
    return trimEnd(text.substr(start));
}

std::string sanitize(std::string_view text)
{
    icu::UnicodeString s = Text::toUnicode(text);
    for (const Rule& r : rules())
        s = r.apply(s);
    return Text::toUtf8(trimmed(s, [](UChar32 c) { return isTrimmed(static_cast<char32_t>(c)); }));
}

std::string truncate(std::string_view text, int limit)
{
    const int32_t n = limit >= 2 ? limit : 1;
    const icu::UnicodeString s = Text::toUnicode(text);
    if (!s.hasMoreChar32Than(0, s.length(), n))
        return std::string(text);
    icu::UnicodeString prefix(s, 0, s.moveIndex32(0, n));
    int32_t lastEnd = -1;
    boundary().forEachMatch(prefix, [&](int32_t start, int32_t) { lastEnd = start; });
    if (lastEnd >= 0) {
        const int32_t cut = lastEnd + 1;
        if (2 * cut >= prefix.length())
            prefix.truncate(cut);
    }
    return trimEnd(Text::toUtf8(prefix)) + "…";
}

std::string speakable(std::string_view text, int limit)
{
    return truncate(sanitize(text), limit);
}

std::string tidy(std::string_view text)
{
    const Tidy& t = tidyPatterns();
    const icu::UnicodeString none;
    icu::UnicodeString s = Text::toUnicode(text);
    if (!s.isEmpty()) {
        for (;;) {
            icu::UnicodeString next = t.emptyPairs.replaceAll(s, none);
            if (next == s)
                break;
            s = std::move(next);
        }
    }
    s = t.spaceBeforePunct.replaceAll(s, u"$1");
    s = t.punctRun.replaceAll(s, u"$1");
    s = t.punctBeforeEnd.replaceAll(s, u"$1");
    s = t.leading.replaceAll(s, none);
    s = t.spaces.replaceAll(s, u" ");
    return Text::toUtf8(trimmed(s, [](UChar32 c) { return Text::isSpaceOrTab(static_cast<char32_t>(c)); }));
}

bool readable(std::string_view text, ReplyLang lang)
{
    return !foreign(lang).unreadable.search(text);
}

std::optional<Voiced> forVoice(std::string_view text, ReplyLang lang)
{
    const Foreign& f = foreign(lang);
    const icu::UnicodeString s = Text::toUnicode(text);
    long total = 0;
    long foreignCount = 0;
    letter().forEachMatch(s, [&](int32_t start, int32_t) {
        const UChar32 c = s.char32At(start);
        const long weight = dense().contains(c) ? 3 : 1;
        total += weight;
        if (f.letter.contains(c))
            foreignCount += weight;
    });
    if (foreignCount == 0)
        return Voiced{std::string(text), false};
    if (static_cast<double>(foreignCount) / static_cast<double>(total) > maxForeignShare)
        return std::nullopt;
    const std::string rest = tidy(Text::toUtf8(f.runs.replaceAll(s, icu::UnicodeString())));
    if (!letterOrDigit().search(rest))
        return std::nullopt;
    return Voiced{rest, true};
}

} // namespace velmora::Speech
