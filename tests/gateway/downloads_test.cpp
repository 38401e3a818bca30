/*
 * Checks the one-time download links of Downloads against a clock that the tests set by hand, so
 * expiry is measured to the millisecond without sleeping. The fixture's clock and links work as a
 * pair: a test creates links, moves the clock, then asks through take or count what is still live.
 * Link ids are checked both for their form and for being distinct.
 */
#include "gateway/downloads.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr double t0 = 1'700'000'000'000.0;

// The callback reads clock through this at each call, so assigning clock also moves time for links
// that already exist.
struct DownloadsTest : ::testing::Test {
    double clock = t0;
    Downloads links{Downloads::linkTTLms, [this] { return clock; }};
};

TEST_F(DownloadsTest, LinkIsHandedOutOnceAndNeverAtItsExpiry)
{
    const auto a = links.create("/tmp/a.shortcut", "Ask Writer", "tok-a");
    EXPECT_EQ(a.expiresAt, t0 + 600000);
    EXPECT_TRUE(Downloads::isLinkId(a.id));

    struct Case {
        double at;
        bool handedOut;
    };
    for (const Case c : {Case{a.expiresAt - 1, true}, Case{a.expiresAt, false}}) {
        // Going back to t0 gives the new link the same expiry as a: at t0 + 599999 it is handed
        // out, at t0 + 600000 it is not.
        clock = t0;
        const auto link = links.create("/tmp/b.shortcut", "Ask Writer", "tok-a");
        clock = c.at;
        const auto got = links.take(link.id);
        EXPECT_EQ(got.has_value(), c.handedOut) << c.at - t0;
        if (got)
            EXPECT_EQ(*got, (Downloads::Link{"/tmp/b.shortcut", "Ask Writer", "tok-a", link.expiresAt}));
        EXPECT_EQ(links.take(link.id), std::nullopt) << "a second take";
    }
}

TEST_F(DownloadsTest, IdsAreTwentyTwoBase64urlCharacters)
{
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"AAAAAAAAAAAAAAAAAAAAAA", true},
        {"azAZ09-_azAZ09-_azAZ09", true},
        {"AAAAAAAAAAAAAAAAAAAAA", false},   // 21
        {"AAAAAAAAAAAAAAAAAAAAAAA", false}, // 23
        {"AAAAAAAAAAAAAAAAAAAAA+", false},
        {"AAAAAAAAAAAAAAAAAAAAA/", false},
        {"AAAAAAAAAAAAAAAAAAAAA=", false},
        {"AAAAAAAAAAAAAAAAAAAA\xC3\xA9", false}, // 22 bytes, one of them non-ASCII
        {"AAAAAAAAAAAAAAAAAAAAA.", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Downloads::isLinkId(c.text), c.ok) << c.text;
        if (!c.ok)
            EXPECT_EQ(links.take(c.text), std::nullopt);
    }

    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        const auto id = links.create("/tmp/a.shortcut", "A", "tok").id;
        EXPECT_TRUE(Downloads::isLinkId(id)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200u);
}

TEST_F(DownloadsTest, DropsAndCountsLeaveOthersAlone)
{
    const auto a1 = links.create("/tmp/a.shortcut", "A", "tok-a");
    const auto a2 = links.create("/tmp/a.shortcut", "A", "tok-a"); // same file and token: both live
    clock = t0 + 1000;
    const auto b = links.create("/tmp/b.shortcut", "B", "tok-b");
    const auto c = links.create("/tmp/c.shortcut", "C", "tok-c");
    EXPECT_NE(a1.id, a2.id);
    EXPECT_EQ(links.count(), 4u);

    links.dropToken("tok-a");
    EXPECT_EQ(links.count(), 2u);
    EXPECT_EQ(links.take(a1.id), std::nullopt);

    // b and c were made at t0 + 1000 and expire at t0 + 601000. One millisecond earlier b can
    // still be taken; at that instant c drops out of the count without having been taken.
    clock = b.expiresAt - 1;
    EXPECT_TRUE(links.take(b.id));
    clock = c.expiresAt;
    EXPECT_EQ(links.count(), 0u);

    links.create("/tmp/d.shortcut", "D", "tok-d");
    links.dropAll();
    EXPECT_EQ(links.count(), 0u);
}

} // namespace
} // namespace velmora
