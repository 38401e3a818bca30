#include "core/bot/reply_tag.hpp"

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

} // namespace velmora::ReplyTag
