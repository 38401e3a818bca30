/*
 * Reads the three kinds of bot service answer straight from the body text, without building a JSON
 * tree. Scanner checks the whole text and appends one Node per value to a flat tape in document
 * order; Document then walks that tape and copies out just the fields an answer needs. The helper
 * `scanned` runs the two in that order and lends them a tape that is reused between bodies. Nodes
 * hold offsets into the body, so the body must stay in place until the reading is done. Broken
 * JSON and a wrong shape both come back as nullopt.
 */
#include "core/bot/body_reader.hpp"

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/store/json_text.hpp"
#include "core/text/hex.hpp"
#include "core/text/text.hpp"

namespace velmora::BodyReader {

namespace {

enum class Kind : std::uint8_t { null, yes, no, number, string, array, object };
enum class Number : std::uint8_t { signedInteger, unsignedInteger, real };

// One value of the text. Containers are followed by their contents (an object's as key, value,
// key, value ...); `next` is the index of the first node after everything the value holds.
struct Node {
    // For {"a":[1,2]} the tape is 0 object, 1 key "a", 2 array, 3 and 4 the numbers. The key's
    // `next` is 2; the array's and the object's are both 5.
    Kind kind = Kind::null;
    Number number = Number::real;
    bool escaped = false; // a string holding a backslash
    // Offsets from the start of the body, set for strings only; 32 bits suffice because `scanned`
    // refuses larger bodies.
    std::uint32_t begin = 0; // a string's first byte after its quote
    std::uint32_t end = 0; // a string's closing quote
    std::uint32_t next = 0;
    // `number` tells which member is in use, and it has meaning only when `kind` is number.
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
    } value {};
};

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Strict JSON as nlohmann's parser takes it: an optional UTF-8 byte order mark, white space of
// space, tab, CR and LF, strings of well-formed UTF-8 without raw control characters, surrogate
// escapes only in pairs, numbers that stay finite, and nothing after the value but white space or
// a NUL byte (which ends the input for that parser).
class Scanner {
public:
    // The tape must come in empty, since Document takes node 0 for the root.
    Scanner(std::string_view text, std::vector<Node>& tape)
        : start_(reinterpret_cast<const unsigned char*>(text.data()))
        , p_(start_)
        , end_(start_ + text.size())
        , tape_(tape)
    {
    }

    bool document()
    {
        if (p_ != end_ && *p_ == 0xEF) {
            // No JSON value starts with 0xEF, so an incomplete mark is an error rather than
            // something to skip.
            if (end_ - p_ < 3 || p_[1] != 0xBB || p_[2] != 0xBF)
                return false;
            p_ += 3;
        }
        skipSpace();
        // The root counts as level 1 if it is a container.
        if (!value(1))
            return false;
        skipSpace();
        if (p_ == end_)
            return true;
        if (*p_ != 0)
            return false;
        // The general reader's depth check looks past the NUL too.
        return !JsonText::nestsDeeper(std::string_view(reinterpret_cast<const char*>(p_), end_ - p_));
    }

private:
    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    std::uint32_t offset(const unsigned char* at) const { return static_cast<std::uint32_t>(at - start_); }

    // `depth` is the nesting level an array or object starting here would have.
    bool value(std::size_t depth)
    {
        // Reached with nothing left when the text stops after a comma or a colon, as in "[1,".
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"':
            return string();
        case 't':
            return literal("true", Kind::yes);
        case 'f':
            return literal("false", Kind::no);
        case 'n':
            return literal("null", Kind::null);
        default:
            return (*p_ == '-' || isDigit(*p_)) && number();
        }
    }

    bool literal(std::string_view word, Kind kind)
    {
        // What follows the word is not looked at here: in "truex" the x is refused by the caller,
        // which expects a comma, a closing bracket or the end.
        if (static_cast<std::size_t>(end_ - p_) < word.size()
            || std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word)
            return false;
        p_ += word.size();
        Node n;
        n.kind = kind;
        // The node is not on the tape yet, so its own index is size() and the one after it size()
        // + 1.
        n.next = static_cast<std::uint32_t>(tape_.size() + 1);
        tape_.push_back(n);
        return true;
    }

    bool object(std::size_t depth)
    {
        return container(depth, Kind::object, '}', [this, depth] { return member(depth); });
    }

    bool array(std::size_t depth)
    {
        return container(depth, Kind::array, ']', [this, depth] { return value(depth + 1); });
    }

    // A key, its colon and its value.
    bool member(std::size_t depth)
    {
        // string() pushes the key as a node of its own, so the value's node comes directly after
        // it. Document::members depends on that.
        if (p_ == end_ || *p_ != '"' || !string())
            return false;
        skipSpace();
        if (p_ == end_ || *p_ != ':')
            return false;
        ++p_;
        skipSpace();
        return value(depth + 1);
    }

    // An array or an object: `item` reads one element or member, the items separated by commas.
    template <class Item>
    bool container(std::size_t depth, Kind kind, unsigned char close, Item item)
    {
        // Containers nest by recursion, so this limit also bounds the stack. A container at
        // exactly maxDepth is still accepted.
        if (depth > JsonText::maxDepth)
            return false;
        // The container is remembered by index, because pushing its contents may move the tape's
        // storage and leave a reference dangling.
        const std::size_t at = tape_.size();
        tape_.push_back(Node { .kind = kind });
        ++p_;
        skipSpace();
        // The closing bracket straight after the opening one is accepted only here. After a comma
        // another item must follow, so "[]" passes and "[1,]" fails.
        if (p_ != end_ && *p_ == close) {
            ++p_;
        } else {
            for (;;) {
                if (!item())
                    return false;
                skipSpace();
                if (p_ == end_)
                    return false;
                if (*p_ == close) {
                    ++p_;
                    break;
                }
                if (*p_ != ',')
                    return false;
                ++p_;
                skipSpace();
            }
        }
        // Known only once the contents are on the tape. After a failed scan this stays 0, which is
        // why a tape from a failed scan must not be walked.
        tape_[at].next = static_cast<std::uint32_t>(tape_.size());
        return true;
    }

    bool string()
    {
        Node n;
        n.kind = Kind::string;
        // Steps over the opening quote first, so `begin` is the first content byte; an empty
        // string has `begin` equal to `end`.
        n.begin = offset(++p_);
        for (;;) {
            // Runs over plain ASCII in one go and stops at whatever needs a decision: a quote, a
            // backslash, a control character or a byte of a longer UTF-8 sequence.
            while (p_ != end_ && *p_ >= 0x20 && *p_ < 0x80 && *p_ != '"' && *p_ != '\\')
                ++p_;
            if (p_ == end_)
                return false;
            const unsigned char c = *p_;
            if (c == '"')
                break;
            if (c == '\\') {
                // Marks the text as needing decoding; strings without the mark are later used as
                // they stand in the body.
                n.escaped = true;
                if (!escape())
                    return false;
            } else if (c < 0x20 || !utf8()) {
                return false;
            }
        }
        n.end = offset(p_);
        ++p_;
        n.next = static_cast<std::uint32_t>(tape_.size() + 1);
        tape_.push_back(n);
        return true;
    }

    // Four hex digits after "\u", or -1.
    int codeUnit()
    {
        // Checked up front so that the loop cannot read past the end of the body.
        if (end_ - p_ < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex::value(p_[i]);
            if (h < 0)
                return -1;
            // For "00e9" the unit goes 0, 0, 14 and then 14 * 16 + 9 = 233.
            unit = unit * 16 + h;
        }
        p_ += 4;
        return unit;
    }

    // Entered with p_ on the backslash and, on success, left just past the whole escape, including
    // both halves of a surrogate pair.
    bool escape()
    {
        ++p_;
        if (p_ == end_)
            return false;
        switch (*p_++) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case 'u': {
            const int unit = codeUnit();
            // A low surrogate may not come first; it is accepted only as the second half below.
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                return false;
            if (unit < 0xD800 || unit > 0xDBFF)
                return true;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                return false;
            p_ += 2;
            const int low = codeUnit();
            // The -1 of a malformed second escape falls outside this range too, so it needs no
            // test of its own.
            return low >= 0xDC00 && low <= 0xDFFF;
        }
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes.
    bool utf8()
    {
        const unsigned char c = *p_;
        // The range allowed for the second byte. Some lead bytes narrow it below to shut out
        // overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int follow = 0;
        // C0 and C1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The sequence takes follow + 1 bytes, so with only `follow` left it is cut short.
        if (end_ - p_ <= follow)
            return false;
        if (p_[1] < low || p_[1] > high)
            return false;
        for (int i = 2; i <= follow; ++i)
            if (p_[i] < 0x80 || p_[i] > 0xBF)
                return false;
        p_ += follow + 1;
        return true;
    }

    bool number()
    {
        const unsigned char* from = p_;
        const bool negative = *p_ == '-';
        if (negative)
            ++p_;
        if (p_ == end_ || !isDigit(*p_))
            return false;
        // A leading zero stands alone: in "01" the 1 is left unread and the caller refuses it.
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && isDigit(*p_))
                ++p_;
        // Set by a fraction or an exponent, so "1.0" and "1e2" are kept as doubles although their
        // values are whole.
        bool real = false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return false;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
            real = true;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return false;
            while (p_ != end_ && isDigit(*p_))
                ++p_;
            real = true;
        }
        Node n;
        n.kind = Kind::number;
        n.next = static_cast<std::uint32_t>(tape_.size() + 1);
        // The sign is skipped and passed separately, as integer() takes digits alone. When they do
        // not fit, it leaves `n` unchanged for the double path.
        if (!real && integer(from + (negative ? 1 : 0), negative, n)) {
            tape_.push_back(n);
            return true;
        }
        // A fraction, an exponent or an integer past 64 bits: a double, which must stay finite.
        n.number = Number::real;
        n.value.d = toDouble(from, p_);
        // "1e999" becomes infinity and makes the whole body invalid.
        if (!std::isfinite(n.value.d))
            return false;
        tape_.push_back(n);
        return true;
    }

    // Digits from `digits` to p_ as a 64-bit integer (unsigned, or signed when negative), unless they do not fit.
    bool integer(const unsigned char* digits, bool negative, Node& n) const
    {
        std::uint64_t magnitude = 0;
        for (const unsigned char* q = digits; q != p_; ++q) {
            const auto d = static_cast<std::uint64_t>(*q - '0');
            // Tests for overflow before multiplying. With magnitude 1844674407370955161 a next
            // digit of 5 gives exactly the 64-bit maximum and passes, while a 6 lowers the bound
            // to 1844674407370955160 and is refused.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                return false;
            magnitude = magnitude * 10 + d;
        }
        if (!negative) {
            n.number = Number::unsignedInteger;
            n.value.u = magnitude;
            return true;
        }
        // 2^63, the magnitude of the smallest signed value and one more than the largest.
        constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        if (magnitude > limit)
            return false;
        n.number = Number::signedInteger;
        // 2^63 does not fit in int64_t, so that case names the minimum directly instead of
        // negating.
        n.value.i = magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
        return true;
    }

    // Rounded as strtod rounds, whatever the process's locale says a decimal point is.
    static double toDouble(const unsigned char* from, const unsigned char* to)
    {
        // Created once, on first use, and kept for the life of the process.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        thread_local std::string text;
        // strtod_l needs a terminating NUL, which a slice of the body lacks. The buffer is kept
        // per thread so that its storage serves later numbers.
        text.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
        return strtod_l(text.c_str(), nullptr, cLocale);
    }

    const unsigned char* start_;
    const unsigned char* p_;
    const unsigned char* end_;
    std::vector<Node>& tape_;
};

// Checks nothing itself: the four digits at `at` must already have passed the scanner, since a -1
// from Hex::value would be folded into the result.
std::uint32_t unitAt(std::string_view raw, std::size_t at)
{
    std::uint32_t unit = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        unit = unit * 16 + static_cast<std::uint32_t>(Hex::value(static_cast<unsigned char>(raw[i])));
    return unit;
}

// The scanned text and its nodes; every reading below follows the from_json readers.
class Document {
public:
    Document(std::string_view text, const std::vector<Node>& tape)
        : text_(text)
        , tape_(tape)
    {
    }

    const Node& at(std::size_t i) const { return tape_[i]; }

    std::string_view raw(const Node& n) const { return text_.substr(n.begin, n.end - n.begin); }

    // A string node's text with its escapes undone (the scanner checked them).
    std::string text(const Node& n) const
    {
        const std::string_view raw = this->raw(n);
        if (!n.escaped)
            return std::string(raw);
        std::string out;
        out.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                out += raw[i];
                continue;
            }
            const char c = raw[++i];
            switch (c) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // `i` is on the 'u', so the digits start at i + 1; adding 4 leaves it on the last
                // digit, and the loop's own step moves past it.
                std::uint32_t cp = unitAt(raw, i + 1);
                i += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // The second escape's backslash and 'u' are at i + 1 and i + 2, its digits at
                    // i + 3 to i + 6.
                    const std::uint32_t low = unitAt(raw, i + 3);
                    i += 6;
                    // For D83D and DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                Text::appendUtf8(out, static_cast<char32_t>(cp));
                break;
            }
            default: // '"', '\\', '/'
                out += c;
                break;
            }
        }
        return out;
    }

    bool keyIs(const Node& key, std::string_view name) const
    {
        return key.escaped ? text(key) == name : raw(key) == name;
    }

    // Calls fn(key, valueIndex) for each member of the object at `object`, in order.
    template <class Fn>
    void members(std::size_t object, Fn fn) const
    {
        // `i` stands on a key and i + 1 on its value; the value's `next` jumps over anything
        // nested in it to the following key.
        for (std::size_t i = object + 1; i < tape_[object].next; i = tape_[i + 1].next)
            fn(tape_[i], i + 1);
    }

    // The member's value index as JsonField::member finds it (a later duplicate wins), 0 when it is
    // missing or null. `names` are matched in one pass; `found` gets one index per name.
    template <std::size_t N>
    void find(std::size_t object, const std::string_view (&names)[N], std::size_t (&found)[N]) const
    {
        // 0 can stand for "missing" because node 0 is the root and so never a member's value.
        for (auto& f : found)
            f = 0;
        members(object, [&](const Node& key, std::size_t value) {
            for (std::size_t k = 0; k < N; ++k)
                if (keyIs(key, names[k])) {
                    found[k] = value;
                    break;
                }
        });
        // Nulls are dropped only after the whole pass, so {"id":"a","id":null} counts as missing
        // rather than falling back to "a".
        for (auto& f : found)
            if (f != 0 && tape_[f].kind == Kind::null)
                f = 0;
    }

    static double numberOf(const Node& n)
    {
        switch (n.number) {
        case Number::signedInteger:
            // Integers beyond 2^53 may be rounded here; sequence numbers go through loose()
            // instead, which prints integers exactly.
            return static_cast<double>(n.value.i);
        case Number::unsignedInteger:
            return static_cast<double>(n.value.u);
        case Number::real:
            break;
        }
        return n.value.d;
    }

    // As from_json(LooseString); nullopt where it throws.
    std::optional<std::string> loose(const Node& n) const
    {
        if (n.kind == Kind::string)
            return text(n);
        if (n.kind != Kind::number)
            return std::nullopt;
        switch (n.number) {
        case Number::signedInteger:
            return std::to_string(n.value.i);
        case Number::unsignedInteger:
            // Unsigned values above the signed 64-bit maximum are refused, not printed.
            if (n.value.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::to_string(n.value.u);
            return std::nullopt;
        case Number::real:
            break;
        }
        const double d = n.value.d;
        // 12.0 and 1e3 read as "12" and "1000", while 1.5 is refused. The bound lies just under
        // 2^53, below which a double holds each whole number exactly, and it keeps the cast in
        // range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return std::to_string(static_cast<std::int64_t>(d));
        return std::nullopt;
    }

    JSONValue any(const Node& n) const
    {
        switch (n.kind) {
        case Kind::null:
            return { JSONValue::Null {} };
        case Kind::yes:
            return { true };
        case Kind::no:
            return { false };
        case Kind::number:
            return { numberOf(n) };
        case Kind::string:
            return { text(n) };
        case Kind::array:
        case Kind::object:
            break;
        }
        // An array or object is noted only as being something else; its contents are dropped.
        return { JSONValue::Other {} };
    }

    std::optional<std::string> lenientString(std::size_t i) const
    {
        return i != 0 && tape_[i].kind == Kind::string ? std::optional(text(tape_[i])) : std::nullopt;
    }

    std::optional<double> lenientNumber(std::size_t i) const
    {
        if (i == 0 || tape_[i].kind != Kind::number)
            return std::nullopt;
        const double d = numberOf(tape_[i]);
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }

    // Needs a readable `seq` and a string `kind`. `updatedSeq` may be missing or null but must be
    // readable when given, while role, text and createdAtMs fall back to none on a wrong type.
    std::optional<Entry> entry(std::size_t i) const
    {
        if (tape_[i].kind != Kind::object)
            return std::nullopt;
        // The order here fixes the meaning of f[0] to f[5] below, so the two must change together.
        static constexpr std::string_view names[] = { "seq", "updatedSeq", "kind", "role", "text", "createdAtMs" };
        std::size_t f[6];
        find(i, names, f);
        Entry e;
        if (f[0] == 0)
            return std::nullopt;
        auto seq = loose(tape_[f[0]]);
        if (!seq)
            return std::nullopt;
        e.seq = std::move(*seq);
        if (f[1] != 0) {
            e.updatedSeq = loose(tape_[f[1]]);
            if (!e.updatedSeq)
                return std::nullopt;
        }
        if (f[2] == 0 || tape_[f[2]].kind != Kind::string)
            return std::nullopt;
        e.kind = text(tape_[f[2]]);
        e.role = lenientString(f[3]);
        e.text = lenientString(f[4]);
        e.createdAtMs = lenientNumber(f[5]);
        return e;
    }

    std::optional<HistoryPage> page() const
    {
        if (tape_[0].kind != Kind::object)
            return std::nullopt;
        static constexpr std::string_view names[] = { "entries", "latestUpdatedSeq", "turn" };
        std::size_t f[3];
        find(0, names, f);
        HistoryPage out;
        // Missing or null entries give an empty page, but any other type than an array fails it.
        if (f[0] != 0) {
            const std::size_t list = f[0];
            if (tape_[list].kind != Kind::array)
                return std::nullopt;
            std::size_t count = 0;
            // Each step jumps from element to element by `next`, so counting first is cheap and
            // lets the list be allocated once.
            for (std::size_t i = list + 1; i < tape_[list].next; i = tape_[i].next)
                ++count;
            out.entries.reserve(count);
            for (std::size_t i = list + 1; i < tape_[list].next; i = tape_[i].next) {
                auto e = entry(i);
                // One unreadable entry fails the whole page, so the caller never gets a page with
                // a silent gap.
                if (!e)
                    return std::nullopt;
                out.entries.push_back(std::move(*e));
            }
        }
        // The cursor is required, even on a page without entries.
        if (f[1] == 0)
            return std::nullopt;
        auto latest = loose(tape_[f[1]]);
        if (!latest)
            return std::nullopt;
        out.latestUpdatedSeq = std::move(*latest);
        // A turn of another type is ignored instead of failing the page. Inside it, find() reports
        // a null member as missing, so that member keeps the value Turn starts with.
        if (f[2] != 0 && tape_[f[2]].kind == Kind::object) {
            static constexpr std::string_view turnNames[] = { "idle", "inFlight", "queued" };
            std::size_t t[3];
            find(f[2], turnNames, t);
            Turn turn;
            if (t[0] != 0)
                turn.idle = any(tape_[t[0]]);
            if (t[1] != 0)
                turn.inFlight = any(tape_[t[1]]);
            if (t[2] != 0)
                turn.queued = any(tape_[t[2]]);
            out.turn = std::move(turn);
        }
        return out;
    }

    std::optional<SendResult> sendResult() const
    {
        if (tape_[0].kind != Kind::object)
            return std::nullopt;
        static constexpr std::string_view names[] = { "delivery" };
        std::size_t f[1];
        find(0, names, f);
        SendResult out;
        // Missing or null leaves delivery unset; any other non-string fails the answer.
        if (f[0] != 0) {
            if (tape_[f[0]].kind != Kind::string)
                return std::nullopt;
            out.delivery = text(tape_[f[0]]);
        }
        return out;
    }

    // Only a root that is not an object fails here; each field falls back on its own.
    std::optional<NamedSession> session() const
    {
        if (tape_[0].kind != Kind::object)
            return std::nullopt;
        // An unreadable id is an empty id, an unreadable cursor none (null is unreadable too).
        static constexpr std::string_view names[] = { "id", "name", "createdAtMs", "latestUpdatedSeq" };
        std::size_t f[4];
        find(0, names, f);
        NamedSession out;
        if (f[0] != 0)
            out.id = loose(tape_[f[0]]).value_or(std::string());
        out.name = lenientString(f[1]);
        out.createdAtMs = lenientNumber(f[2]);
        if (f[3] != 0)
            out.latestUpdatedSeq = loose(tape_[f[3]]);
        return out;
    }

private:
    std::string_view text_;
    const std::vector<Node>& tape_;
};

// Scans the body into this thread's tape and reads it with `read`. The tape's storage is kept for
// the next body unless an unusually large one grew it.
template <class Read>
auto scanned(std::string_view body, Read read) -> decltype(read(std::declval<const Document&>()))
{
    constexpr std::size_t keptNodes = 4096;
    thread_local std::vector<Node> tape;
    // Empties the tape on each way out, exceptions included, so the next scan starts at node 0. It
    // runs after the result has been built from the tape.
    struct Reset {
        std::vector<Node>& tape;
        ~Reset()
        {
            tape.clear();
            // clear() keeps the capacity, so swapping with an empty vector is what gives the
            // memory back.
            if (tape.capacity() > keptNodes)
                std::vector<Node>().swap(tape);
        }
    } reset { tape };
    // Keeps offsets within 32 bits. Node indexes fit as well, since each node takes up at least
    // one byte of the body.
    if (body.size() >= std::numeric_limits<std::uint32_t>::max() || !Scanner(body, tape).document())
        return std::nullopt;
    return read(Document(body, tape));
}

} // namespace

// Each of these three functions passes its own lambda type, so each gets its own instantiation of
// `scanned` and with it a separate tape per thread.
std::optional<HistoryPage> page(std::string_view body)
{
    return scanned(body, [](const Document& d) { return d.page(); });
}

std::optional<SendResult> sendResult(std::string_view body)
{
    return scanned(body, [](const Document& d) { return d.sendResult(); });
}

// The result owns its strings, so the body need only outlive the call.
std::optional<NamedSession> session(std::string_view body)
{
    return scanned(body, [](const Document& d) { return d.session(); });
}

} // namespace velmora::BodyReader
