/*
 * Splits URLs and checks two things: that the parts come back as they were written, without
 * decoding or lower-casing, and that malformed input yields no result at all. Optional parts keep
 * "absent" and "present but empty" apart, except for the port, which is a number and has no empty
 * form. The refused inputs cover the scheme, characters, percent escapes, authority and fragment.
 */
#include "core/text/url.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Url, SplitsIntoPartsAsWritten)
{
    const auto p = Url::split("HTTP://User:pw@Mac-Mini.Local:08787/a/b;c?x=1&y=/?#frag/?");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "HTTP");
    EXPECT_EQ(p->userInfo, "User:pw");
    EXPECT_EQ(p->host, "Mac-Mini.Local");
    // The port is the one part read as a number, in decimal despite the leading zero.
    EXPECT_EQ(p->port, 8787);
    EXPECT_EQ(p->path, "/a/b;c");
    EXPECT_EQ(p->query, "x=1&y=/?");
    EXPECT_EQ(p->fragment, "frag/?");

    const auto v6 = Url::split("http://[FE80::1]:9");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "[FE80::1]");
    EXPECT_TRUE(v6->hostIsIPv6());
    // The brackets belong to host; bareHost takes them off.
    EXPECT_EQ(v6->bareHost(), "FE80::1");
    EXPECT_EQ(v6->port, 9);
    EXPECT_EQ(v6->path, "");
    EXPECT_FALSE(v6->query);
    EXPECT_FALSE(v6->userInfo);

    // Present but empty parts stay told apart from absent ones.
    const auto empty = Url::split("http://@localhost:/?#");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->userInfo, "");
    EXPECT_EQ(empty->host, "localhost");
    // A colon with no digits after it is accepted and gives no port.
    EXPECT_FALSE(empty->port);
    EXPECT_EQ(empty->path, "/");
    EXPECT_EQ(empty->query, "");
    EXPECT_EQ(empty->fragment, "");

    // Without "//" there is no authority.
    const auto bare = Url::split("mac.local:8787");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->scheme, "mac.local");
    EXPECT_EQ(bare->host, "");
    EXPECT_EQ(bare->path, "8787");
    EXPECT_EQ(Url::split("http:///path")->host, "");
    EXPECT_EQ(Url::split("http://127.0.0.1")->bareHost(), "127.0.0.1");
    EXPECT_EQ(Url::split("http://h%2Dx/%41")->host, "h%2Dx");
}

TEST(Url, RefusesWhatRfc3986DoesNotAllow)
{
    const std::string_view refused[] = {
        "",
        "no scheme",
        "//host/path",
        "1http://host",
        "ht_tp://host",
        ":8787",
        "http://mac local/",
        "http://host/a b",
        "http://host/\xC3\xA9",
        "http://host/\x7F",
        "http://ho\tst",
        "http://host/<x>",
        "http://host/{x}",
        "http://host/a\\b",
        "http://host/%4",
        "http://host/%zz",
        "http://a@b@host/",
        "http://host:port/",
        "http://host:65536/",
        "http://host:1:2/",
        "http://[FE80::1/",
        "http://[host]/",
        "http://[fe80::1%25eth0]/",
        "http://[::1]x/",
        "http://ho[st/",
        "http://host/#a#b",
    };
    // PrintToString escapes bytes such as 0x7F, so a failure message stays readable.
    for (std::string_view url : refused)
        EXPECT_FALSE(Url::split(url)) << testing::PrintToString(url);
    EXPECT_EQ(Url::split("http://host:65535")->port, 65535);
    // The limit is on the value, not on the number of digits: eleven digits are fine when they
    // make 80.
    EXPECT_EQ(Url::split("http://host:00000000080")->port, 80);
}

} // namespace
} // namespace velmora
