#pragma once

#include <algorithm>
#include <vector>

namespace velmora::bench {

// The median, 99th percentile and largest value of a sample.
struct Percentiles {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

inline Percentiles percentiles(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))]; };
    return { at(0.5), at(0.99), v.back() };
}

} // namespace velmora::bench
