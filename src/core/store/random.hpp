#pragma once

#include <cstddef>
#include <string>

// Random bytes from the system's cryptographically secure source, and identifiers made of them.
namespace velmora::Random {

std::string bytes(std::size_t n);
// 2n lowercase hex digits.
std::string hex(std::size_t bytes);
// base64url of n bytes without "=" padding.
std::string base64url(std::size_t bytes);

// Encoders shared with the token code.
std::string toHex(std::string_view bytes);
std::string toBase64url(std::string_view bytes);

} // namespace velmora::Random
