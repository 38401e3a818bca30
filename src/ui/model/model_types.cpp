/*
 * Small rules behind view values: a toast's display time, a phrase's whitespace, and whether any
 * listed problem blocks a preview.
 */
#include "ui/model/model_types.hpp"

#include <algorithm>

#include "core/text/text.hpp"

namespace velmora {

std::int64_t Toast::lifetimeMs(const QString& text, Kind kind)
{
    if (kind != Kind::error)
        return 2400;
    const auto chars = std::min<std::size_t>(Text::graphemeCount(text.toStdString()), 1000);
    // 70 ms per grapheme within limits: 50 give 3500, raised to 6000; 100 give 7000; 215 or more
    // give 15000.
    return std::clamp<std::int64_t>(70 * static_cast<std::int64_t>(chars), 6000, 15000);
}

std::optional<std::string> ShortcutInput::phrase(std::string_view text)
{
    std::string out;
    bool inSpace = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = Text::nextScalar(text, pos);
        if (Text::isWhitespaceOrNewline(c)) {
            inSpace = true;
            continue;
        }
        // A run of whitespace becomes one space, written only once another character follows, so
        // both ends come out trimmed.
        if (inSpace && !out.empty())
            out += ' ';
        inSpace = false;
        Text::appendUtf8(out, c);
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

bool ShortcutPreview::blocking() const
{
    return std::any_of(problems.begin(), problems.end(), [](const PhraseProblemView& p) { return p.blocking; });
}

} // namespace velmora
