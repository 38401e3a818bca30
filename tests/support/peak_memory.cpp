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
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5"; // resets the high-water mark
    refs.flush();
    return static_cast<bool>(refs);
}

} // namespace velmora::test
