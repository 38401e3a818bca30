#include "core/ask/protocol_filter.hpp"

#include <algorithm>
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
        if (Text::graphemeCount(secret) >= 8)
            removeAll(out, secret);
    }

    if (requestId) {
        const std::string tag = Envelope::echoTag(*requestId);
        for (const Envelope::Style& row : Envelope::styles()) {
            const std::string end = row.end(tag);
            removeAll(out, row.echo(tag));
            removeAll(out, end + std::string(row.close));
            removeAll(out, end);
        }
    }

    for (const std::string& t : fixed())
        removeAll(out, t);

    // All three patterns contain "vl:"; most answers need no round trip through ICU.
    if (out.find("vl:") != std::string::npos) {
        icu::UnicodeString u = Text::toUnicode(out);
        const icu::UnicodeString nothing;
        u = headerPattern().replaceAll(u, nothing);
        u = tagPattern().replaceAll(u, nothing);
        u = markerPattern().replaceAll(u, nothing);
        out = Text::toUtf8(u);
    }

    removeAll(out, Envelope::endMark);
    return out;
}

} // namespace velmora::ProtocolFilter
