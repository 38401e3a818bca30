#include "core/ask/speech.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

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
    // False where the pattern cannot change the text, which is then kept as it is without a match.
    bool (*mayChange)(const icu::UnicodeString&) = nullptr;

    icu::UnicodeString apply(const icu::UnicodeString& s) const
    {
        if (scan)
            return scan(s);
        if (mayChange && !mayChange(s))
            return s;
        return pattern->replaceAll(s, replacement);
    }
};

Rule rule(std::string_view pattern, std::string_view replacement, bool (*mayChange)(const icu::UnicodeString&))
{
    return Rule{std::make_unique<Regex>(pattern), Text::toUnicode(replacement), nullptr, mayChange};
}

template <class Pred>
bool anyUnit(const icu::UnicodeString& s, Pred pred)
{
    const char16_t* p = s.getBuffer();
    return std::any_of(p, p + s.length(), pred);
}

bool holdsFence(const icu::UnicodeString& s)
{
    return s.indexOf(u"```") >= 0;
}

bool holdsBacktick(const icu::UnicodeString& s)
{
    return s.indexOf(u'`') >= 0;
}

bool holdsScheme(const icu::UnicodeString& s)
{
    return s.indexOf(u"://") >= 0;
}

bool holdsEmphasis(const icu::UnicodeString& s)
{
    return anyUnit(s, [](char16_t c) { return c == u'*' || c == u'_' || c == u'~' || c == u'|'; });
}

// Every emoji character, modifier and joiner lies outside ASCII.
bool holdsNonAscii(const icu::UnicodeString& s)
{
    return anyUnit(s, [](char16_t c) { return c >= 0x80; });
}

// A run is replaced by one space, so only a white-space character other than a space, or two in a
// row, change the text.
bool holdsSpaceToFold(const icu::UnicodeString& s)
{
    const char16_t* p = s.getBuffer();
    bool previous = false;
    for (int32_t i = 0; i < s.length(); ++i) {
        const bool space = Text::isJsRegexSpace(p[i]);
        if (space && (p[i] != u' ' || previous))
            return true;
        previous = space;
    }
    return false;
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
        r.push_back(rule("```[" + ws + R"(\S]*?```)", " ", holdsFence));
        // Inline code: the marks go, the code stays.
        r.push_back(rule(R"(`([^`]*)`)", "$1", holdsBacktick));
        // Images with their alt text.
        r.push_back(scanned([](const icu::UnicodeString& s) { return bracketed(s, true); }));
        // Links: the link text stays.
        r.push_back(scanned([](const icu::UnicodeString& s) { return bracketed(s, false); }));
        // Bare web addresses.
        r.push_back(rule("https?://[^" + ws + "]+", "", holdsScheme));
        // List and heading marks at line starts; a mark must be followed by white space ("-5" stays).
        r.push_back(scanned(lineMarks));
        // Emphasis and table characters.
        r.push_back(rule(emphasisMarks, "", holdsEmphasis));
        // Emoji, skin tones, variation selector 16, zero-width joiners.
        r.push_back(rule(emojiMarks, "", holdsNonAscii));
        // White space runs, line breaks included.
        r.push_back(rule("[" + ws + "]+", " ", holdsSpaceToFold));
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

const Regex& letterOrDigit()
{
    static const Regex re(R"([\p{L}\p{N}])");
    return re;
}

// What the tidy patterns' `\s` matches: the White_Space property (all of it in the BMP).
bool isPatternSpace(char16_t c)
{
    return u_isUWhiteSpace(c);
}

// The closing mark of an opening quote or bracket of the empty-pair rule, else 0.
char16_t closerOf(char16_t c)
{
    constexpr std::u16string_view openers = u"\"'“‘「『(（[《«";
    constexpr std::u16string_view closers = u"\"'”’」』)）]》»";
    const std::size_t i = openers.find(c);
    return i == std::u16string_view::npos ? 0 : closers[i];
}

// Empty quotes and brackets, as the replacement of
// `(?:"\s*"|“\s*”|'\s*'|‘\s*’|「\s*」|『\s*』|\(\s*\)|（\s*）|\[\s*\]|《\s*》|«\s*»)` by nothing, repeated until
// nothing changes. Repeating the pattern costs a pass over the whole text per nesting level; this
// runs the same passes, but each after the first looks only where the one before removed a pair:
// every pair a pass can find spans such a place, because the pass before it took every pair it saw
// or a mark of it. The text is a linked list of its units; a white-space run knows its two ends (a
// union-find over the runs, merged when a removal brings two together), so a pair's other mark
// is found in one step. Passes pick pairs leftmost first without overlap, as the pattern does; a
// straight quote can close one pair or open the next, so this order matters.
icu::UnicodeString withoutEmptyPairs(const icu::UnicodeString& input)
{
    const char16_t* s = input.getBuffer();
    const int32_t n = input.length();
    const int32_t head = -1;
    std::vector<int32_t> prev(static_cast<std::size_t>(n));
    std::vector<int32_t> next(static_cast<std::size_t>(n));
    std::vector<int32_t> parent(static_cast<std::size_t>(n), -1); // white-space units only
    std::vector<int32_t> lo(static_cast<std::size_t>(n));          // of a run's root: its first unit
    std::vector<int32_t> hi(static_cast<std::size_t>(n));          // and its last
    const auto at = [](std::vector<int32_t>& v, int32_t i) -> int32_t& { return v[static_cast<std::size_t>(i)]; };
    for (int32_t i = 0; i < n; ++i) {
        at(prev, i) = i - 1;
        at(next, i) = i + 1;
        if (isPatternSpace(s[i])) {
            const bool continues = i > 0 && at(parent, i - 1) >= 0;
            const int32_t root = continues ? at(parent, i - 1) : i;
            at(parent, i) = root;
            if (!continues)
                at(lo, root) = i;
            at(hi, root) = i;
        }
    }
    const auto find = [&](int32_t x) {
        while (at(parent, x) != x) {
            at(parent, x) = at(parent, at(parent, x));
            x = at(parent, x);
        }
        return x;
    };
    const auto isSpace = [&](int32_t i) { return i >= 0 && i < n && at(parent, i) >= 0; };
    // The nearest unit that is not white space, from `x` leftwards or rightwards (x included).
    const auto solidLeft = [&](int32_t x) { return isSpace(x) ? at(prev, at(lo, find(x))) : x; };
    const auto solidRight = [&](int32_t x) { return isSpace(x) ? at(next, at(hi, find(x))) : x; };
    // The closing mark of the pair that the opening mark at `o` starts, or -1.
    const auto pairFrom = [&](int32_t o) -> int32_t {
        const char16_t close = closerOf(s[o]);
        if (close == 0)
            return -1;
        const int32_t c = solidRight(at(next, o));
        return c < n && s[c] == close ? c : -1;
    };

    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < n;) {
        const int32_t c = pairFrom(i);
        if (c >= 0) {
            pairs.emplace_back(i, c);
            i = c + 1;
        } else {
            ++i;
        }
    }
    int32_t first = n > 0 ? 0 : n;
    std::vector<int32_t> joins;
    while (!pairs.empty()) {
        // Take the pass's pairs out; each leaves a join, named by the unit left of it.
        joins.clear();
        for (const auto& [o, c] : pairs) {
            const int32_t left = at(prev, o);
            const int32_t right = at(next, c);
            if (left == head)
                first = right;
            else
                at(next, left) = right;
            if (right < n)
                at(prev, right) = left;
            if (isSpace(left) && isSpace(right)) {
                const int32_t a = find(left);
                const int32_t b = find(right);
                at(parent, b) = a;
                at(hi, a) = at(hi, b);
            }
            if (joins.empty() || joins.back() != left)
                joins.push_back(left);
        }
        // The next pass: the pair across each join, left to right, none overlapping the one before.
        pairs.clear();
        int32_t tried = head;
        int32_t lastClose = head;
        for (const int32_t join : joins) {
            const int32_t o = solidLeft(join);
            if (o == head || o == tried || o == lastClose)
                continue;
            tried = o;
            const int32_t c = pairFrom(o);
            if (c >= 0) {
                pairs.emplace_back(o, c);
                lastClose = c;
            }
        }
    }
    icu::UnicodeString out;
    for (int32_t i = first; i < n; i = at(next, i))
        out.append(s[i]);
    return out;
}

bool isTidyPunct(char16_t c)
{
    return std::u16string_view(u",.;:!?，。！？；：、").find(c) != std::u16string_view::npos;
}

// White space before punctuation, as `\s+([,.;:!?，。！？；：、])` replaced by "$1": a white-space run
// goes when one of those marks follows it. Our own scan: the engine tries the pattern at every unit
// of a long run and reads the rest of the run each time.
icu::UnicodeString withoutSpaceBeforePunct(const icu::UnicodeString& input)
{
    const char16_t* s = input.getBuffer();
    const int32_t n = input.length();
    icu::UnicodeString out;
    int32_t copied = 0;
    for (int32_t i = 0; i < n;) {
        if (!isPatternSpace(s[i])) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < n && isPatternSpace(s[end]))
            ++end;
        if (end < n && isTidyPunct(s[end])) {
            out.append(input, copied, i - copied);
            copied = end;
        }
        i = end;
    }
    if (copied == 0)
        return input;
    out.append(input, copied, n - copied);
    return out;
}

struct Tidy {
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

std::string unsounded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t from = pos;
        const auto c = static_cast<UChar32>(Text::nextScalar(text, pos));
        if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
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
    icu::UnicodeString s = withoutEmptyPairs(Text::toUnicode(text));
    s = withoutSpaceBeforePunct(s);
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
    // Every letter (general category L, what \p{L} matches), code point by code point.
    for (int32_t i = 0; i < s.length(); i += U16_LENGTH(s.char32At(i))) {
        const UChar32 c = s.char32At(i);
        if ((U_GET_GC_MASK(c) & U_GC_L_MASK) == 0)
            continue;
        const long weight = dense().contains(c) ? 3 : 1;
        total += weight;
        if (f.letter.contains(c))
            foreignCount += weight;
    }
    if (foreignCount == 0)
        return Voiced{std::string(text), false};
    if (static_cast<double>(foreignCount) / static_cast<double>(total) > maxForeignShare)
        return std::nullopt;
    const std::string rest = tidy(Text::toUtf8(f.runs.replaceAll(s, icu::UnicodeString())));
    if (!letterOrDigit().search(rest))
        return std::nullopt;
    return Voiced{rest, true};
}

void prepare()
{
    (void)rules();
    (void)boundary();
    for (ReplyLang lang : allReplyLangs)
        (void)foreign(lang);
    (void)dense();
    (void)letterOrDigit();
    (void)tidyPatterns();
    // ICU loads the data behind the patterns on their first match, not when they compile.
    (void)unmarked("*");
    (void)speakable("**a** `b` [c](https://d.example) \u00E9 \u4E2D\u0416\u3042\uD55C 1.", maxSpokenLimit);
    // Foreign to every language, but few enough to be removed rather than refused.
    for (ReplyLang lang : allReplyLangs)
        (void)forVoice("abcdefghijklmnopqrstuvwxyz \u4E2D \u0416 \u0391", lang);
    (void)tidy("( ) , ; a");
}

} // namespace velmora::Speech
