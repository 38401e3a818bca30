#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// The JSON text of the control socket's replies (status, activity records, errors), byte for
// byte what its clients have always read: compact, keys sorted, "/" written "\/", and a number
// that is whole written without a fraction (1712345678901, not 1712345678901.0).
namespace velmora::ControlJson {

// Throws velmora::Error when a number is not finite (JSON has no form for it); the socket then
// answers {"error":"encode"}. Bytes that are not UTF-8 become U+FFFD.
std::string encode(const nlohmann::json& value);

} // namespace velmora::ControlJson
