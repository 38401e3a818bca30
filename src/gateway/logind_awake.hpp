#pragma once

#include <memory>

#include "gateway/awake_service.hpp"

namespace velmora {

// Keep-awake as a logind inhibitor lock "idle:sleep" taken over the system bus and held by its
// descriptor; where logind cannot be reached no assertion can be taken. Linux has no process
// activity to mark: those calls do nothing.
std::unique_ptr<AwakeBackend> makeLogindAwakeBackend();

} // namespace velmora
