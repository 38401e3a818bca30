/*
 * Runs the home page's list of requests and its status presenter against a model over a scripted
 * host. A test changes the script's data, then awaits a refresh or a start so that the model takes
 * it in, and reads the same rows or presenter again. Both must follow the model without being made
 * anew.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/model_fixture.hpp"
#include "ui/pages/activity_rows_model.hpp"
#include "ui/pages/home_presenter.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

using test::bot;
using test::token;

ActivityRecord record(std::string id, std::optional<std::string> question, std::string outcome)
{
    ActivityRecord r;
    r.id = std::move(id);
    r.at = 1.7e12;
    r.durationMs = 1200;
    r.tokenId = "aaaaaaaaaaa1";
    r.label = "Ask kitchen";
    r.mode = "single";
    r.botKey = "kitchen";
    r.question = std::move(question);
    r.spoken = "Fine.";
    r.outcome = std::move(outcome);
    return r;
}

// A set-up model over the scripted host: a key, a bot, a Shortcut in use and two requests.
struct HomeModel : test::ModelFixture {
    // The script is filled before the launch, so the first state a test sees is already complete:
    // gateway running, setup done, two rows.
    void SetUp() override
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->access = AcceptedState::ok;
        script->bots = {bot("kitchen", "11")};
        script->tokens = {token("aaaaaaaaaaa1", "kitchen", TokenState::active)};
        script->activity = {record("00000000000000b2", "How are you?", "answered"),
                            record("00000000000000b1", std::nullopt, "refused")};
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }

    static QVariant at(const ActivityRowsModel& rows, int row, const char* role)
    {
        // Looks the role's number up by its name. An unknown name gives -1 and not 0, which is
        // Qt's display role, so a misspelt name does not read another role by accident.
        return rows.data(rows.index(row, 0), rows.roleNames().key(role, -1));
    }
};

TEST_F(HomeModel, RowsChangeInPlaceAndFollowTheLanguage)
{
    ActivityRowsModel rows;
    // The tester checks the model's consistency on its signals and aborts the run at the first
    // breach, so it must live as long as the changes below.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(at(rows, 0, "header").toString(), "How are you?");
    EXPECT_FALSE(at(rows, 0, "headerMuted").toBool());
    EXPECT_FALSE(at(rows, 0, "badgeShown").toBool());
    EXPECT_EQ(at(rows, 0, "body").toString(), "answer");
    EXPECT_EQ(at(rows, 0, "answer").toString(), "Fine.");
    EXPECT_EQ(at(rows, 1, "header").toString(), "Ask kitchen");
    EXPECT_TRUE(at(rows, 1, "headerMuted").toBool());
    EXPECT_TRUE(at(rows, 1, "badgeShown").toBool());
    EXPECT_EQ(at(rows, 1, "recordId").toString(), "00000000000000b1");

    // The spies start after the first load and so count only what the refresh does.
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    auto cut = record("00000000000000b3", "A very long question", "answered");
    cut.tooLong = true;
    script->activity.insert(script->activity.begin(), cut);
    test::await(model->refresh());
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(inserted.size(), 1);
    // Argument 1 of rowsInserted is the first new row: 0, because the record was put in front of
    // the two old ones.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(rows.rowCount(), 3);
    const QString english = at(rows, 0, "headerSuffix").toString();
    EXPECT_TRUE(english.startsWith(QStringLiteral(" \u2026 ("))) << english.toStdString();

    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    model->setTr(model->loadTr(Lang::de));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_NE(at(rows, 0, "headerSuffix").toString(), english) << "the cut mark in German";
    EXPECT_EQ(at(rows, 0, "header").toString(), "A very long question") << "outside text stays as it came";

    test::await(model->clearActivity());
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(HomeModel, TheStatusLineTilesAndNoticesFollowTheModel)
{
    HomePresenter home;
    EXPECT_EQ(home.statusKey(), "gatewayRunning");
    EXPECT_TRUE(home.dotLive());
    EXPECT_FALSE(home.startAgainShown());
    EXPECT_EQ(home.statusTarget(), "") << "a running, set-up line leads nowhere";
    EXPECT_EQ(home.keyTile().mark, "ok");
    EXPECT_EQ(home.shortcutsTarget(), "shortcuts");
    EXPECT_TRUE(home.hasActivity());

    // The Shortcut retired: setup is unfinished and the line leads to the making step.
    script->tokens[0].state = TokenState::retired;
    test::await(model->refresh());
    EXPECT_EQ(home.statusKey(), "gatewayUnfinished");
    EXPECT_TRUE(home.statusLink());
    EXPECT_EQ(home.statusTarget(), "shortcut");
    EXPECT_EQ(home.shortcutsTarget(), "shortcut");

    // A stop and a failed start.
    script->status.running = false;
    // The start is scripted to fail, so the gateway stays stopped and the failure outranks the
    // unfinished setup in the line.
    script->startFails = true;
    test::await(model->startGateway());
    EXPECT_EQ(home.statusKey(), "gatewayFailedShort");
    EXPECT_EQ(home.statusTooltipKey(), "gatewayFailed");
    EXPECT_TRUE(home.dotFailed());
    EXPECT_TRUE(home.startAgainShown());
    EXPECT_FALSE(home.showsAwake()) << "a stopped gateway warns of nothing";

    script->startFails = false;
    home.startAgain();
    // startAgain gives nothing to await, so the event loop is run until the line changes. The
    // Shortcut is still retired, which is why the line returns to unfinished and not to running.
    EXPECT_TRUE(test::spinUntil([&] { return home.statusKey() == "gatewayUnfinished"; }));
    EXPECT_FALSE(home.startAgainShown());
}

} // namespace
} // namespace velmora
