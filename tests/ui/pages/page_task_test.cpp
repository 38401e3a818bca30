/*
 * Checks the two ways to continue after model work: follow() calls back only while a page object
 * lives, and onModelLater() runs on the model after a delay, with no page involved, unless the
 * model is gone. Script calls are held so that the page can be destroyed before the task ends, and
 * the event loop is spun afterwards to give a stray callback time to arrive.
 */
#include <memory>

#include <QObject>
#include <gtest/gtest.h>

#include "ui/model_fixture.hpp"
#include "ui/pages/page_task.hpp"

namespace velmora {
namespace {

// A model task followed by a page that may go before it ends.
struct PageTask : test::ModelFixture {
    void SetUp() override { test::await(make().launch()); }
};

TEST_F(PageTask, ThePageHearsTheOutcomeOnlyWhileItIsThere)
{
    for (const bool pageStays : {true, false}) {
        auto page = std::make_unique<QObject>();
        // Shared with the callback, so the count outlives whichever of the two ends first.
        auto heard = std::make_shared<int>(0);
        script->hold.insert("subscribe");
        // Success adds 1 and failure 100, so the sum tells a wrong outcome from a repeated call.
        follow(page.get(), model->subscribe("me@example.org"), [heard](bool ok) { *heard += ok ? 1 : 100; });
        if (!pageStays)
            page.reset();
        script->release("subscribe");
        ASSERT_TRUE(test::spinUntil([&] { return !script->isWaiting("subscribe") && script->subscribed.size() > 0; }));
        test::spinFor(10);
        EXPECT_EQ(*heard, pageStays ? 1 : 0) << pageStays;
        // Emptied so that the next round waits for its own subscription and not this one.
        script->subscribed.clear();
    }
}

TEST_F(PageTask, AFailingTaskReachesOnlyALivePage)
{
    ShortcutInput unknown;
    unknown.bot = "nobody";
    for (const bool pageStays : {true, false}) {
        auto page = std::make_unique<QObject>();
        auto errors = std::make_shared<int>(0);
        script->hold.insert("bots");
        follow(
            page.get(), model->preview(unknown), [](ShortcutPreview) { FAIL() << "no preview for an unknown bot"; },
            [errors](std::exception_ptr e) { *errors += e ? 1 : 100; });
        if (!pageStays)
            page.reset();
        ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("bots"); }));
        script->release("bots");
        test::spinFor(20);
        EXPECT_EQ(*errors, pageStays ? 1 : 0) << pageStays;
    }
}

TEST_F(PageTask, AFollowUpOnTheModelOutlivesThePageButNotTheModel)
{
    int ran = 0;
    onModelLater(*model, 10, [&](AppModel& m) {
        ++ran;
        m.go(Page::help);
    });
    ASSERT_TRUE(test::spinUntil([&] { return ran == 1; }));
    EXPECT_EQ(model->page(), Page::help);

    // Asked once the model has shut down, so that no event loop turn of the shutdown can run it.
    test::await(model->shutdown());
    onModelLater(*model, 10, [&](AppModel&) { ++ran; });
    // The call is still pending when the model goes; spinning 30 ms outlasts its 10 ms delay, so a
    // run would have raised ran to 2.
    model.reset();
    test::spinFor(30);
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace velmora
