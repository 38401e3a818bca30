#include "core/store/service_address.hpp"

#include "core/text/url.hpp"

namespace velmora::ServiceAddress {

bool isAllowedBase(std::string_view address)
{
    if (address == sessions)
        return true;
    const auto u = Url::parse(address);
    if (!u || u->scheme != "http" || !u->hasAuthority || u->userinfo || u->query || u->fragment)
        return false;
    return u->ipLiteral ? u->host == "::1" : (u->host == "127.0.0.1" || u->host == "localhost");
}

} // namespace velmora::ServiceAddress
