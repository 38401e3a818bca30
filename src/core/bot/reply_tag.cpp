#include "core/bot/reply_tag.hpp"

#include <unicode/uchar.h>

#include "core/text/text.hpp"

namespace velmora::ReplyTag {

std::string requestMarker(std::string_view id)
{
    std::string out = "vl:";
    out += id;
    return out;
}

std::string echoTag(std::string_view id)
{
    std::string out = "[vl:";
    out += id;
    out += ']';
    return out;
}

std::optional<std::string_view> firstTagLike(std::string_view text)
{
    // One pass where the pattern engine retries every "[vl:" against the rest of the run: a try that
    // meets white space or the end before its "]" fails there, and so does every try that starts
    // inside it, so the search goes on from that point.
    constexpr std::string_view open = "[vl:";
    std::size_t from = 0;
    for (;;) {
        const std::size_t start = text.find(open, from);
        if (start == std::string_view::npos)
            return std::nullopt;
        std::size_t pos = start + open.size();
        for (;;) {
            if (pos == text.size())
                return std::nullopt;
            const std::size_t at = pos;
            const char32_t c = Text::nextScalar(text, pos);
            if (c == U']')
                return text.substr(start, pos - start);
            if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
                from = at;
                break;
            }
        }
    }
}

} // namespace velmora::ReplyTag
