/*
 * Draws random bytes from OpenSSL and turns bytes into text, as lowercase hex or unpadded
 * base64url. The two functions that take a count draw fresh bytes on each call and hand them to
 * the matching encoder, which keeps no state and works on given bytes just as well.
 */
#include "core/store/random.hpp"

#include <cstdio>
#include <cstdlib>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace velmora::Random {

std::string bytes(std::size_t n)
{
    std::string out(n, '\0');
    if (n == 0)
        return out;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        // Without a secure source no token or id may be made; there is no sane way on.
        std::fputs("velmora: the system's random source failed\n", stderr);
        std::abort();
    }
    return out;
}

std::string toHex(std::string_view b)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(b.size() * 2);
    // Read as unsigned so the shift cannot give a negative index; 0xAF becomes "af".
    for (unsigned char c : b) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string toBase64url(std::string_view b)
{
    if (b.empty())
        return {};
    // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock appends:
    // 4 bytes need 4 * 2 + 1 = 9.
    std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                    reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()));
    out.resize(static_cast<std::size_t>(len));
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    for (char& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

std::string hex(std::size_t n)
{
    return toHex(bytes(n));
}

std::string base64url(std::size_t n)
{
    return toBase64url(bytes(n));
}

} // namespace velmora::Random
