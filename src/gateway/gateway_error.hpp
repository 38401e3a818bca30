#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace velmora {

// The gateway's own failure: one English sentence, which is also its text. Thrown when the gateway
// cannot start (its HTTP listener included).
class GatewayError : public Error {
public:
    explicit GatewayError(const std::string& description) : Error(description) {}

    std::string description() const { return what(); }
    bool operator==(const GatewayError& other) const { return std::string_view(what()) == other.what(); }
};

} // namespace velmora
