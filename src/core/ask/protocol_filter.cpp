#include "core/ask/protocol_filter.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/ask/envelope.hpp"
#include "core/text/regex.hpp"
#include "core/text/text.hpp"

namespace velmora::ProtocolFilter {

namespace {

// Every occurrence, left to right without overlaps, by exact byte comparison.
void removeAll(std::string& text, std::string_view what)
{
    if (what.empty() || text.size() < what.size())
        return;
    std::size_t pos = text.find(what);
    if (pos == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        from = pos + what.size();
        pos = text.find(what, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

bool isSecret(const std::string& text)
{
    return Text::graphemeCount(text) >= 8;
}

// One secret as a string-matching automaton: state k means the text read so far ends with the
// secret's first k bytes.
class SecretMatcher {
public:
    explicit SecretMatcher(std::string_view secret) : secret_(secret), fallback_(secret.size() + 1, 0)
    {
        for (std::size_t i = 1, k = 0; i < secret_.size(); ++i) {
            while (k > 0 && secret_[i] != secret_[k])
                k = fallback_[k];
            if (secret_[i] == secret_[k])
                ++k;
            fallback_[i + 1] = k;
        }
    }

    std::size_t length() const { return secret_.size(); }

    std::size_t next(std::size_t state, char c) const
    {
        if (state == secret_.size())
            state = fallback_[state];
        while (state > 0 && secret_[state] != c)
            state = fallback_[state];
        return secret_[state] == c ? state + 1 : 0;
    }

private:
    std::string_view secret_;
    std::vector<std::size_t> fallback_;
};

const Text::Regex& headerPattern()
{
    static const Text::Regex re("\\[Velmora (?:voice|test) \u00B7 vl:[0-9a-f]{12} \u00B7 [A-Za-z-]{2,8}\\]");
    return re;
}

const Text::Regex& tagPattern()
{
    static const Text::Regex re("\\[vl:[0-9a-f]{12}\\]");
    return re;
}

const Text::Regex& markerPattern()
{
    static const Text::Regex re("\\bvl:[0-9a-f]{12}\\b");
    return re;
}

} // namespace

const std::vector<std::string>& fixed()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> texts;
        for (const Envelope::Style& row : Envelope::styles()) {
            for (std::string t : {std::string(row.intro), std::string(row.style),
                                  std::string(row.style) + std::string(row.close), std::string(row.statement),
                                  std::string(row.statement) + std::string(row.close)}) {
                if (!t.empty() && std::find(texts.begin(), texts.end(), t) == texts.end())
                    texts.push_back(std::move(t));
            }
        }
        std::vector<std::pair<std::size_t, std::string>> byLength;
        byLength.reserve(texts.size());
        for (std::string& t : texts)
            byLength.emplace_back(Text::graphemeCount(t), std::move(t));
        std::stable_sort(byLength.begin(), byLength.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        texts.clear();
        for (auto& [length, t] : byLength)
            texts.push_back(std::move(t));
        return texts;
    }();
    return list;
}

std::string clean(std::string_view text, std::optional<std::string_view> requestId,
                  const std::vector<std::string>& secrets)
{
    std::string out(text);

    for (const std::string& secret : secrets) {
        if (isSecret(secret))
            removeAll(out, secret);
    }

    if (requestId) {
        const std::string tag = Envelope::echoTag(*requestId);
        for (const Envelope::Style& row : Envelope::styles()) {
            // Each text removed here holds the tag, and a removal that finds nothing changes nothing.
            if (out.find(tag) == std::string::npos)
                break;
            const std::string end = row.end(tag);
            removeAll(out, row.echo(tag));
            removeAll(out, end + std::string(row.close));
            removeAll(out, end);
        }
    }

    for (const std::string& t : fixed())
        removeAll(out, t);

    // All three patterns contain "vl:"; most answers need no round trip through ICU. A pattern
    // whose fixed start is not in the text cannot match and is skipped.
    if (out.find("vl:") != std::string::npos) {
        icu::UnicodeString u = Text::toUnicode(out);
        const icu::UnicodeString nothing;
        if (u.indexOf(u"[Velmora ") >= 0)
            u = headerPattern().replaceAll(u, nothing);
        if (u.indexOf(u"[vl:") >= 0)
            u = tagPattern().replaceAll(u, nothing);
        if (u.indexOf(u"vl:") >= 0)
            u = markerPattern().replaceAll(u, nothing);
        out = Text::toUtf8(u);
    }

    removeAll(out, Envelope::endMark);
    // The removals above can join the two halves of a secret written around a tag or a mark.
    return withoutSecrets(out, secrets);
}

std::string withoutSecrets(std::string_view text, const std::vector<std::string>& secrets)
{
    // Nothing is taken out before a secret first completes, and it first completes only where the
    // text holds it whole: a text that holds none comes back as it is, with no matcher made.
    const bool held = std::any_of(secrets.begin(), secrets.end(), [text](const std::string& secret) {
        return text.find(secret) != std::string_view::npos && isSecret(secret);
    });
    if (!held)
        return std::string(text);
    std::vector<SecretMatcher> matchers;
    for (const std::string& secret : secrets)
        if (isSecret(secret))
            matchers.emplace_back(secret);

    // One pass, linear in the text: the output and, for each of its lengths, every matcher's state.
    // When a secret completes at the output's end it is taken back off, and the states return to
    // those before it, so what follows is matched against what now precedes it.
    std::string out;
    out.reserve(text.size());
    std::vector<std::vector<std::uint32_t>> states(matchers.size(), std::vector<std::uint32_t>{0});
    for (char c : text) {
        out.push_back(c);
        std::size_t complete = 0;
        for (std::size_t m = 0; m < matchers.size(); ++m) {
            const std::size_t state = matchers[m].next(states[m].back(), c);
            states[m].push_back(static_cast<std::uint32_t>(state));
            if (state == matchers[m].length() && complete == 0)
                complete = state;
        }
        if (complete > 0) {
            out.resize(out.size() - complete);
            for (auto& s : states)
                s.resize(s.size() - complete);
        }
    }
    return out;
}

void prepare()
{
    (void)fixed();
    // ICU loads the data behind the patterns on their first match, not when they compile.
    (void)clean("[vl:0123456789ab] vl:0123456789ab", "0123456789ab", {"a secret of some length"});
}

} // namespace velmora::ProtocolFilter
