/*
 * Checks which base addresses are allowed for the bot service, using a table of accepted and
 * refused texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/store/service_address.hpp"

namespace velmora {
namespace {

TEST(ServiceAddress, AllowedBotServiceBase)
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
        {"http://[::2]:4010", false},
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
