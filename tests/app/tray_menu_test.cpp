// The tray menu's two information lines and its time.
#include <optional>
#include <string>

#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include "app/tray_menu.hpp"
#include "ui/l10n.hpp"

namespace velmora {
namespace {

// Sets just the three fields the menu cases vary; the others keep their defaults.
GatewayStatus status(bool running, std::optional<double> lastAt, std::optional<std::string> lastOutcome)
{
    GatewayStatus s;
    s.running = running;
    s.lastAt = lastAt;
    s.lastOutcome = std::move(lastOutcome);
    return s;
}

TEST(TrayMenu, Lines)
{
    const Tr tr = L10n::load(Lang::en, VELMORA_TEST_RESOURCES);
    // Milliseconds since the epoch, here 14 November 2023, 22:13:20 UTC.
    const double at = 1'700'000'000'000.0;
    // Taken from the code under test, so the expected lines hold in any time zone; the format
    // itself is checked in the next test.
    const std::string time = TrayMenu::shortTime(at, Lang::en);
    const auto last = [&](const std::string& outcome) {
        return Tr::fmt(tr["menuLast"], {{"outcome", outcome}, {"time", time}});
    };
    // The second line names an outcome only when both a time and an outcome are present.
    // "no-reply:upstream" is cut at the colon and shows the text of "outcome.no-reply", while
    // "brand-new" has no text and falls to "outcome.other". The menu is dimmed without a status or
    // when not running, whatever the last call was.
    struct Case {
        const char* name;
        std::optional<GatewayStatus> status;
        std::string line1;
        std::string line2;
        bool dimmed;
    } cases[] = {
        {"no status yet", std::nullopt, tr["menuStopped"], tr["menuLastNone"], true},
        {"stopped", status(false, std::nullopt, std::nullopt), tr["menuStopped"], tr["menuLastNone"], true},
        {"running, nothing answered", status(true, std::nullopt, std::nullopt), tr["menuRunning"], tr["menuLastNone"],
         false},
        {"a time without an outcome", status(true, at, std::nullopt), tr["menuRunning"], tr["menuLastNone"], false},
        {"answered", status(true, at, "answered"), tr["menuRunning"], last(tr["outcome.answered"]), false},
        {"the caller hung up", status(true, at, "not-sent:disconnect"), tr["menuRunning"], last(tr["outcomeStopped"]),
         false},
        {"a reason after the code", status(true, at, "no-reply:upstream"), tr["menuRunning"],
         last(tr["outcome.no-reply"]), false},
        {"a code without its own text", status(true, at, "brand-new"), tr["menuRunning"], last(tr["outcome.other"]),
         false},
    };
    for (const auto& c : cases) {
        const auto lines = TrayMenu::lines(c.status, tr);
        EXPECT_EQ(lines.status, c.line1) << c.name;
        EXPECT_EQ(lines.last, c.line2) << c.name;
        EXPECT_EQ(TrayMenu::dimmed(c.status), c.dimmed) << c.name;
    }
    // Without the placeholder, fmt() would leave the time out of the expected and the actual line
    // alike, and the cases above would still pass.
    EXPECT_NE(tr["menuLast"].find("{time}"), std::string::npos);
}

TEST(TrayMenu, TimeFollowsTheLanguageAndTheLocalZone)
{
    // 15:07 local time today: English writes the day period, German a 24-hour clock.
    const QDateTime at(QDate::currentDate(), QTime(15, 7));
    const double ms = static_cast<double>(at.toMSecsSinceEpoch());
    const std::string en = TrayMenu::shortTime(ms, Lang::en);
    // The time and the day period are searched for separately, which leaves open what kind of
    // space stands between them.
    EXPECT_NE(en.find("3:07"), std::string::npos) << en;
    EXPECT_NE(en.find("PM"), std::string::npos) << en;
    // Compared whole, so a day period or a 12-hour "3:07" would fail.
    EXPECT_EQ(TrayMenu::shortTime(ms, Lang::de), "15:07");
}

} // namespace
} // namespace velmora
