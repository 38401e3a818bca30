#pragma once

#include <cstddef>
#include <functional>

namespace velmora {

// Folds the hash of `value` into `seed`, so that a value of several fields hashes as a whole.
template <class T>
void hashMix(std::size_t& seed, const T& value)
{
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace velmora
