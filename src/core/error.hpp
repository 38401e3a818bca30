#pragma once

#include <stdexcept>
#include <string>

namespace velmora {

// Base of every error this code base throws on purpose; what() is the error's exact sentence.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // Short name that log events and failure messages carry (see Log::errorName).
    virtual const char* logName() const noexcept { return "other"; }
};

} // namespace velmora
