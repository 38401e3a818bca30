/*
 * Turns text keys into interface text and fills in the placeholders. A lookup tries the language's
 * table and then the fallback table; callers differ in what they do on a miss, since the subscript
 * returns the key while lookup() returns none and so lets them try another key. The family methods
 * build a dotted key and go through lookup(). Both fmt() overloads share one scanner and differ
 * only in how a name finds its value. The methods only read the tables, so no order of calls is
 * needed.
 */
#include "ui/tr.hpp"

namespace velmora {

namespace {

const std::string* find(const StringTable& table, std::string_view key)
{
    // The pointer refers to the table's own entry, so it holds only while that entry stays; the
    // methods below copy the text before returning.
    const auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// `pos` marks the end of what has been copied from `text`. Values go straight to `out`, which is
// never scanned, so braces inside a value stay plain.
template <class Lookup>
std::string substitute(std::string_view text, Lookup&& valueOf)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto open = text.find('{', pos);
        if (open == std::string_view::npos)
            break;
        const auto close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        // A brace inside the name means the first "{" was plain text: look again from the next one.
        if (name.find('{') != std::string_view::npos) {
            // With "{a {bot}" the first name is "a {bot", so "{a " is copied as text and the scan
            // resumes at index 3, where "{bot}" is found.
            const auto next = text.find('{', open + 1);
            out.append(text.substr(pos, next - pos));
            pos = next;
            continue;
        }
        out.append(text.substr(pos, open - pos));
        if (const std::string_view* value = valueOf(name))
            out.append(*value);
        else
            out.append(text.substr(open, close - open + 1));
        pos = close + 1;
    }
    // Copies the rest, including a "{" that has no "}" after it: both breaks leave `pos` before
    // that brace.
    out.append(text.substr(std::min(pos, text.size())));
    return out;
}

} // namespace

std::optional<std::string> Tr::lookup(std::string_view key) const
{
    if (const std::string* text = find(table, key))
        return *text;
    if (const std::string* text = find(fallback, key))
        return *text;
    return std::nullopt;
}

std::string Tr::operator[](std::string_view key) const
{
    if (const std::string* text = find(table, key))
        return *text;
    if (const std::string* text = find(fallback, key))
        return *text;
    return std::string(key);
}

std::string Tr::fmt(std::string_view text, Values values)
{
    return substitute(text, [&](std::string_view name) -> const std::string_view* {
        // The first pair wins when a name is given twice.
        for (const auto& entry : values)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    });
}

std::string Tr::fmt(std::string_view text, const std::map<std::string, std::string, std::less<>>& values)
{
    // Lives outside the lambda because the lambda returns its address; each hit overwrites it,
    // which is fine as substitute() appends the value before asking for the next.
    std::string_view found;
    return substitute(text, [&](std::string_view name) -> const std::string_view* {
        const auto it = values.find(name);
        if (it == values.end())
            return nullptr;
        found = it->second;
        return &found;
    });
}

std::string Tr::sentences(std::string_view first, std::string_view second) const
{
    if (first.empty() || second.empty())
        return std::string(first.empty() ? second : first);
    std::string out(first);
    out += sentenceGap();
    out += second;
    return out;
}

std::string_view Tr::sentenceGap() const
{
    return lang == Lang::ja || lang == Lang::zhHans || lang == Lang::zhHant ? "" : " ";
}

std::string Tr::outcomeLabel(std::string_view outcome) const
{
    // Must come before the code is cut off: "not-sent:disconnect" would otherwise be looked up as
    // "outcome.not-sent".
    if (ActivityOutcome::stopped(outcome))
        return (*this)["outcomeStopped"];
    // Without a ":" find() gives npos and the whole outcome is the code.
    const std::string_view code = outcome.substr(0, outcome.find(':'));
    if (auto text = lookup("outcome." + std::string(code)))
        return *text;
    if (auto text = lookup("outcome.other"))
        return *text;
    return std::string(outcome);
}

icu::Locale Tr::locale() const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(code(lang), status);
    // A tag ICU does not accept gives the root locale instead of an error.
    return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

std::optional<std::string> Tr::errors(std::string_view code) const
{
    return lookup("errors." + std::string(code));
}

std::optional<std::string> Tr::problems(std::string_view code) const
{
    return lookup("problems." + std::string(code));
}

std::optional<std::string> Tr::outcome(std::string_view code) const
{
    return lookup("outcome." + std::string(code));
}

std::vector<std::string> Tr::siriWhere() const
{
    std::vector<std::string> lines;
    for (const char* key : {"siriWhere.0", "siriWhere.1", "siriWhere.2", "siriWhere.3"})
        lines.push_back((*this)[key]);
    return lines;
}

namespace ActivityOutcome {

bool stopped(std::string_view outcome)
{
    // The colon is part of the test, so a bare "disconnect" does not count.
    return outcome.ends_with(":disconnect");
}

bool sent(std::string_view outcome)
{
    return outcome.starts_with("no-reply:");
}

} // namespace ActivityOutcome

} // namespace velmora
