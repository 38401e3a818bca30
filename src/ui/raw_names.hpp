#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora {

// The raw names of an enumeration whose cases run 0, 1, 2, ... in declaration order; made from
// text by the exact name only.
template <class E, std::size_t N>
struct RawNames {
    std::array<std::string_view, N> names;

    constexpr std::string_view of(E value) const { return names[static_cast<std::size_t>(value)]; }

    constexpr std::optional<E> from(std::string_view raw) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == raw)
                return static_cast<E>(i);
        return std::nullopt;
    }
};

} // namespace velmora
