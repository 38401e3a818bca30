#include "support/peak_memory.hpp"

#include <fstream>
#include <string>

namespace velmora::test {

std::int64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024; // given in kB
    return 0;
}

bool resetPeakResident()
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The sanitizer's quarantine keeps freed blocks resident, so a peak says nothing about what
    // the code under test holds.
    return false;
#endif
#endif
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5"; // resets the high-water mark
    refs.flush();
    return static_cast<bool>(refs);
}

} // namespace velmora::test
