/*
 * Checks a service address by exact text match first, then by its parsed parts, where only plain
 * http to a loopback host passes.
 */
#include "core/store/service_address.hpp"

#include "core/text/url.hpp"

namespace velmora::ServiceAddress {

bool isAllowedBase(std::string_view address)
{
    if (address == sessions)
        return true;
    const auto u = Url::split(address);
    if (!u || u->scheme != "http" || u->userInfo || u->query || u->fragment)
        return false;
    return u->hostIsIPv6() ? u->bareHost() == "::1" : (u->host == "127.0.0.1" || u->host == "localhost");
}

} // namespace velmora::ServiceAddress
