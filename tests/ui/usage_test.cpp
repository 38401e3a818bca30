/*
 * Checks how answered questions are counted, how usage ticks are sent, and how a newer release is
 * found, cleared and opened. The model tests share the fixture's script, which supplies the
 * settings and the latest release and records ticks and patches. A tick is what brings a release
 * into the model or clears it, so the tests change the script, await a tick and then read
 * m.update().
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/model_fixture.hpp"

using namespace velmora;

namespace {

ActivityRecord record(double at, std::string outcome)
{
    ActivityRecord r;
    r.at = at;
    r.outcome = std::move(outcome);
    return r;
}

TEST(UsageCount, AnsweredQuestionsOfTheLastWeekAmongTheNewest50)
{
    const double now = 2'000'000'000'000.0;
    // In milliseconds: 7 * 86,400,000 = 604,800,000. The edge belongs to the week, so a record
    // exactly that old counts and one a millisecond older does not.
    const double week = 604800000.0;
    const auto repeat = [](std::size_t n, const ActivityRecord& r) { return std::vector<ActivityRecord>(n, r); };
    const auto join = [](std::vector<ActivityRecord> a, const std::vector<ActivityRecord>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The limit of 50 applies before the outcome is looked at. In the last case 50 unanswered
    // records use it up, the answered one is number 51, and the count is 0.
    const struct {
        std::string what;
        std::vector<ActivityRecord> newest;
        std::int64_t count;
    } cases[] = {
        {"none", {}, 0},
        {"sixty answered, only the newest 50 count", repeat(60, record(now - 1000, "answered")), 50},
        {"older than the week", {record(now - week - 1, "answered"), record(now - week, "answered")}, 1},
        {"not answered", {record(now, "upstream:timeout"), record(now, "stopped"), record(now, "answered")}, 1},
        {"an answer past the newest 50 is not counted",
         join(repeat(50, record(now, "upstream")), {record(now, "answered")}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answeredLastWeek(c.newest, now), c.count) << c.what;
}

using UsageActions = test::ModelFixture;

TEST_F(UsageActions, ATickHandsOverTheSettingsAndSetsTheUpdateUnlessChecksAreOff)
{
    auto& m = make();
    const LatestRelease newer{"9.0.0", "https://example.invalid/velmora-9.0.0", "00", std::nullopt};
    script->latest = newer;
    test::await(m.usageTick());  // updateCheck absent counts as on
    ASSERT_EQ(script->ticks.size(), 1u);
    EXPECT_EQ(script->ticks[0].app, AppModel::appVersion().toStdString());
    EXPECT_EQ(script->ticks[0].lang, m.tr().lang);
    EXPECT_EQ(m.update(), newer);

    script->settings.updateCheck = false;
    test::await(m.usageTick());
    // Switching checks off clears the known release, yet the tick itself is still sent.
    EXPECT_FALSE(m.update());
    EXPECT_EQ(script->ticks.size(), 2u);

    // An unreadable configuration does not stop the tick.
    script->configFails = true;
    script->settings.updateCheck = true;
    test::await(m.usageTick());
    EXPECT_EQ(script->ticks.size(), 3u);
    // The release is found again, so settings that cannot be read do not count as checks switched
    // off.
    EXPECT_EQ(m.update(), newer);
}

TEST_F(UsageActions, TheSwitchesWriteRefreshAndTickAsTheyShould)
{
    auto& m = make();
    script->latest = LatestRelease{"9.0.0", "https://example.invalid/v9", "00", std::nullopt};
    test::await(m.usageTick());
    ASSERT_TRUE(m.update());
    // The base for the later counts, taken after the opening tick.
    const auto ticks = script->ticks.size();

    auto refreshes = m.refreshes();
    test::await(m.setUsageCounts(false));
    EXPECT_EQ(script->patches.back().usageCounts, false);
    EXPECT_EQ(m.refreshes(), refreshes + 1);
    EXPECT_EQ(script->ticks.size(), ticks) << "no tick when switched off";
    test::await(m.setUsageCounts(true));
    EXPECT_EQ(script->ticks.size(), ticks + 1);
    EXPECT_TRUE(m.snapshot().usageCounts);

    // Unlike switching off the usage counts, this ticks at once, and that tick removes the release
    // already shown.
    test::await(m.setUpdateCheck(false));
    EXPECT_EQ(script->patches.back().updateCheck, false);
    EXPECT_EQ(script->ticks.size(), ticks + 2);
    EXPECT_FALSE(m.update()) << "the tick cleared it";

    // When the write fails, neither switch goes on to refresh or tick, so the count stays at ticks
    // + 2.
    script->putFails = true;
    refreshes = m.refreshes();
    test::await(m.setUpdateCheck(true));
    test::await(m.setUsageCounts(true));
    EXPECT_EQ(m.refreshes(), refreshes);
    EXPECT_EQ(script->ticks.size(), ticks + 2);
    EXPECT_EQ(m.toasts().size(), 1u) << "the same error notice, replaced";
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::error);
}

TEST_F(UsageActions, SubscribingSendsTheTrimmedAddress)
{
    auto& m = make();
    // Spaces and the line break are cut from both ends, while the address itself is sent
    // unchanged.
    EXPECT_TRUE(test::await(m.subscribe("  me@example.invalid \n")));
    EXPECT_EQ(script->subscribed, std::vector<std::string>{"me@example.invalid"});
    EXPECT_TRUE(m.toasts().empty());
}

// The scheme must be https in lower case and the host must equal the maker's, whatever its letter
// case. A path or query is optional.
TEST(Release, OnlyAnHttpsLinkOnTheMakersSiteIsOpened)
{
    const auto with = [](std::string url) { return LatestRelease{"9.0.0", std::move(url), "00", std::nullopt}; };
    for (const auto* url : {"https://velmora.app/v9", "https://velmora.app", "https://VELMORA.app/download?v=9"})
        EXPECT_TRUE(AppModel::isOpenableRelease(with(url))) << url;
    // The host is compared as a whole, so a subdomain or a longer name that starts alike is
    // refused. Text before an @ is user information and text after a # is a fragment; neither is
    // the host.
    for (const auto* url : {"http://velmora.app/v9", "HTTPS://velmora.app/v9", "https://www.velmora.app/v9",
                            "https://velmora.app.example.invalid/v9", "https://example.invalid/v9",
                            "https://velmora.app@example.invalid/v9", "https://example.invalid#@velmora.app",
                            "https://velmora.app:x/v9", "https:///velmora.app", "file:///etc/passwd", "velmora://x",
                            "HTTPS//x", ""})
        EXPECT_FALSE(AppModel::isOpenableRelease(with(url))) << url;
}

TEST_F(UsageActions, OnlyAnHttpsReleasePageIsOpened)
{
    auto& m = make();
    EXPECT_FALSE(m.openUpdate()) << "no release found";
    script->latest = LatestRelease{"9.0.0", "file:///home/me/.bashrc", "00", std::nullopt};
    test::await(m.usageTick());
    // A release with an unusable link is still reported as an update; the link is judged in
    // openUpdate().
    ASSERT_TRUE(m.update());
    EXPECT_FALSE(m.openUpdate());
    script->latest->url = "https://example.invalid/v9";
    // The model learns of the changed link through a tick, so each new URL needs one before
    // openUpdate().
    test::await(m.usageTick());
    EXPECT_FALSE(m.openUpdate()) << "another site";
    script->latest->url = "https://velmora.app/v9";
    test::await(m.usageTick());
    EXPECT_TRUE(m.openUpdate());
    // The refused calls handed nothing on, so the list holds the accepted link alone.
    EXPECT_EQ(opened, std::vector<std::string>{"https://velmora.app/v9"});
}

TEST_F(UsageActions, TheTickerTicksAtOnceAndStopsWhenCancelled)
{
    auto& m = make();
    test::await(m.launch());
    EXPECT_EQ(script->ticks.size(), 1u);
    ASSERT_TRUE(m.usageTicker());
    EXPECT_FALSE(m.usageTicker().done());
    test::await(m.shutdown());
    // The ticker may finish a little after shutdown() does, so the loop runs until it has. The
    // count below shows that cancelling sends no further tick.
    EXPECT_TRUE(test::spinUntil([&] { return m.usageTicker().done(); }, 5000));
    EXPECT_EQ(script->ticks.size(), 1u);
}

} // namespace
