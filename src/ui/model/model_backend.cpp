/*
 * Counts answered questions among only the first `answeredWindow` records of a newest-first list.
 */
#include "ui/model/model_backend.hpp"

#include <algorithm>

namespace velmora {

std::int64_t answeredLastWeek(const std::vector<ActivityRecord>& newest, double nowMs)
{
    // A shorter list is used whole, keeping the end iterator in range.
    const auto n = std::min<std::size_t>(newest.size(), static_cast<std::size_t>(answeredWindow));
    return Usage::answered(std::vector<ActivityRecord>(newest.begin(), newest.begin() + static_cast<std::ptrdiff_t>(n)),
                           nowMs);
}

} // namespace velmora
