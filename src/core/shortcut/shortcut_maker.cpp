#include "core/shortcut/shortcut_maker.hpp"

#include "core/text/text.hpp"

namespace velmora::ShortcutMaker {

namespace {

constexpr std::size_t maxNameScalars = 60;

bool isPathUnsafe(char32_t c)
{
    return c == U'/' || c == U'\\' || c == U':' || c <= 0x1F || c == 0x7F;
}

} // namespace

std::string safeFileName(std::string_view name)
{
    std::string replaced;
    replaced.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t c = Text::nextScalar(name, pos);
        Text::appendUtf8(replaced, isPathUnsafe(c) ? U'_' : c);
    }

    // A leading run of dots and spaces (a hidden or blank-looking name) becomes one "_".
    std::size_t lead = 0;
    for (std::size_t pos = 0; pos < replaced.size();) {
        const char32_t c = Text::nextScalar(replaced, pos);
        if (c != U'.' && !Text::isJsRegexSpace(c))
            break;
        lead = pos;
    }
    if (lead > 0)
        replaced.replace(0, lead, "_");

    const std::string trimmed = Text::trimJs(replaced);
    std::size_t end = 0;
    for (std::size_t n = 0; n < maxNameScalars && end < trimmed.size(); ++n)
        Text::nextScalar(trimmed, end);
    std::string out = trimmed.substr(0, end);
    return out.empty() ? std::string("Velmora") : out;
}

} // namespace velmora::ShortcutMaker
