/*
 * Reply text is assembled piece by piece in a string instead of through a JSON object, so members
 * stay in the caller's order.
 */
#include "gateway/js_out.hpp"

#include <nlohmann/json.hpp>

#include "core/conversation/loop_response.hpp"

namespace velmora::JSOut {

// The serializer of the loop reply's body, so that every reply escapes alike.
std::string string(std::string_view text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string object(std::span<const Member> members)
{
    std::string out = "{";
    for (const auto& [key, value] : members) {
        // Before the first member out holds just the brace, so a size above 1 means a comma is
        // due.
        if (out.size() > 1)
            out += ',';
        out += string(key);
        out += ':';
        out += string(value);
    }
    out += '}';
    return out;
}

std::string object(std::initializer_list<Member> members)
{
    return object(std::span<const Member>(members.begin(), members.size()));
}

std::string loop(const LoopResponse& response)
{
    return response.body();
}

} // namespace velmora::JSOut
