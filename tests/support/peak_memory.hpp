#pragma once

#include <cstdint>

namespace velmora::test {

// The process's peak resident memory since the last reset, in bytes (VmHWM); 0 when unknown.
std::int64_t peakResidentBytes();
// Starts a new peak at the present resident size; false when the system does not allow it or when
// resident figures mean nothing (under the address sanitizer).
bool resetPeakResident();

} // namespace velmora::test
