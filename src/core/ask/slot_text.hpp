#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A catalogue text with one slot (a bot name, a reply tag, a number): the fill goes between two
// fixed pieces, nothing added around it.
struct SlotText {
    std::string_view before;
    std::string_view after;

    std::string operator()(std::string_view fill) const
    {
        std::string out;
        out.reserve(before.size() + fill.size() + after.size());
        out += before;
        out += fill;
        out += after;
        return out;
    }
};

} // namespace velmora
