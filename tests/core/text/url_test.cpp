#include <gtest/gtest.h>

#include "core/store/service_address.hpp"
#include "core/text/url.hpp"

namespace velmora {
namespace {

TEST(Url, Components)
{
    const auto u = Url::parse("http://me:pw@[::1]:8080/a/b?q=1#f");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "http");
    EXPECT_EQ(u->userinfo, "me:pw");
    EXPECT_EQ(u->host, "::1");
    EXPECT_TRUE(u->ipLiteral);
    EXPECT_EQ(u->port, "8080");
    EXPECT_EQ(u->portNumber(), 8080);
    EXPECT_EQ(u->path, "/a/b");
    EXPECT_EQ(u->query, "q=1");
    EXPECT_EQ(u->fragment, "f");

    struct Case {
        const char* text;
        bool parses;
        std::optional<int> port;
    } cases[] = {
        {"http://h", true, std::nullopt},
        {"http://h:", true, std::nullopt},        // an empty port is no port number
        {"http://h:007/x", true, 7},
        {"http://h:65535", true, 65535},
        {"http://h:65536", true, std::nullopt},   // out of range
        {"http://h:99999999999999999999", true, std::nullopt},
        {"http://h:8a", false, std::nullopt},
        {"http://h h", false, std::nullopt},
        {"http://[::1", false, std::nullopt},
        {"no scheme", false, std::nullopt},
        {"1http://h", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = Url::parse(c.text);
        EXPECT_EQ(p.has_value(), c.parses) << c.text;
        if (p)
            EXPECT_EQ(p->portNumber(), c.port) << c.text;
    }
}

TEST(Url, AllowedBotServiceBase)
{
    struct Case {
        std::string text;
        bool allowed;
    } cases[] = {
        {std::string(ServiceAddress::sessions), true},
        {"http://127.0.0.1:4010/v0/grokbot/sessions", true},
        {"http://localhost:4010", true},
        {"http://localhost", true},
        {"http://[::1]:9/x", true},
        {"https://127.0.0.1:4010", false},
        {"https://api.varezid.com/other", false},
        {"http://127.0.0.2:4010", false},
        {"http://u@127.0.0.1:4010", false},
        {"http://u:p@127.0.0.1:4010", false},
        {"http://127.0.0.1:4010/?q", false},
        {"http://127.0.0.1:4010/#f", false},
        {"http://LOCALHOST:4010", false},
        {"http:127.0.0.1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceAddress::isAllowedBase(c.text), c.allowed) << c.text;
}

} // namespace
} // namespace velmora
