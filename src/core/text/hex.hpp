#pragma once

// Hexadecimal digits, as JSON escapes and stored token hashes write them.
namespace velmora::Hex {

// The value of one hex digit of either case, or -1 for any other byte.
constexpr int value(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace velmora::Hex
