/*
 * Checks that an address counts as a web address when it has a host and an http or https scheme in
 * either case.
 */
#include <QUrl>
#include <gtest/gtest.h>

#include "ui/kit/links.hpp"

namespace velmora {
namespace {

TEST(Links, OnlyWebAddressesOpen)
{
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"shortcuts://run-shortcut?name=x", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"/relative/path", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Links::isWebAddress(QUrl(QString::fromUtf8(c.url))), c.opens) << c.url;
}

} // namespace
} // namespace velmora
