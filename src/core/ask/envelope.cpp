#include "core/ask/envelope.hpp"

#include "core/store/random.hpp"

namespace velmora::Envelope {

std::string newRequestId()
{
    return Random::hex(6);
}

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

} // namespace velmora::Envelope
