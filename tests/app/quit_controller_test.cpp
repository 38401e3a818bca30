// The quit path against a scripted model: what each request leads to in each state.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/quit_controller.hpp"

namespace velmora {
namespace {

using State = QuitController::State;

// Records what the controller asks of the model and the application; the confirmation answers
// from `answers` and may itself send requests, as a nested event loop lets them in.
struct Script {
    // Copied into the hooks by make(), so a test has to set it first; `answers` and
    // `duringConfirm` are read at each confirmation and can be set later.
    bool ask = true;
    // Used up from the front, one for each confirmation; once empty, the answer is no.
    std::vector<bool> answers;
    std::function<void(QuitController&)> duringConfirm;
    std::vector<std::string> log;
    // Stays empty until the shutdown hook has run, so a test may call it only after "shutdown" is
    // in the log.
    std::function<void()> done;  // ends the shutdown under way
    std::unique_ptr<QuitController> quit;

    // The hooks capture `this`, so the script must stay where it is once the controller is made.
    QuitController& make()
    {
        quit = std::make_unique<QuitController>(QuitController::Hooks{
            .ask = ask,
            .confirm =
                [this] {
                    log.push_back("confirm");
                    // Runs before the answer is taken, while the controller is still inside its
                    // confirm hook, so a request sent here is a nested one.
                    if (duringConfirm)
                        duringConfirm(*quit);
                    const bool yes = !answers.empty() && answers.front();
                    if (!answers.empty())
                        answers.erase(answers.begin());
                    return yes;
                },
            .shutdown =
                [this](std::function<void()> d) {
                    log.push_back("shutdown");
                    // Kept and not called, which holds the controller in its shutting-down state
                    // until the test ends it.
                    done = std::move(d);
                },
            .finish = [this] { log.push_back("finish"); },
            .endNow = [this] { log.push_back("endNow"); },
        });
        return *quit;
    }
};

using Log = std::vector<std::string>;

TEST(QuitController, ConfirmedQuitShutsDownThenFinishes)
{
    Script s;
    s.answers = {true};
    auto& q = s.make();
    q.requestQuit();
    EXPECT_EQ(q.state(), State::shuttingDown);
    EXPECT_EQ(s.log, (Log{"confirm", "shutdown"}));
    // Only this call lets "finish" into the log; the check above shows that it was not there
    // before.
    s.done();
    EXPECT_EQ(s.log, (Log{"confirm", "shutdown", "finish"}));
}

TEST(QuitController, CancelKeepsRunningAndTheNextQuitAsksAgain)
{
    Script s;
    s.answers = {false, true};
    auto& q = s.make();
    q.requestQuit();
    EXPECT_EQ(q.state(), State::running);
    EXPECT_EQ(s.log, (Log{"confirm"}));
    q.requestQuit();
    EXPECT_EQ(s.log, (Log{"confirm", "confirm", "shutdown"}));
}

TEST(QuitController, WhatAsksAndWhatDoesNot)
{
    struct Case {
        const char* name;
        bool ask;
        bool signal;
        Log expected;
    } cases[] = {
        {"a quit asks", true, false, {"confirm", "shutdown"}},
        {"developer mode never asks", false, false, {"shutdown"}},
        {"a stop signal never asks", true, true, {"shutdown"}},
    };
    for (const auto& c : cases) {
        Script s;
        s.ask = c.ask;
        // Given in each case, though only the first uses it: a wrongly asked confirmation would
        // still go on to shut down, and the extra "confirm" in the log would give it away.
        s.answers = {true};
        auto& q = s.make();
        c.signal ? q.requestStop() : q.requestQuit();
        EXPECT_EQ(s.log, c.expected) << c.name;
        EXPECT_EQ(q.state(), State::shuttingDown) << c.name;
    }
}

TEST(QuitController, RequestsDuringTheConfirmationStartNoSecondOne)
{
    for (const bool signal : {false, true}) {
        Script s;
        // One answer more than needed, so that the expected log comes from the nested request
        // being ignored and not from the answers running out.
        s.answers = {true, true};
        State seen{};
        s.duringConfirm = [&](QuitController& q) {
            // Read inside the hook, as the confirming state is over by the time requestQuit()
            // returns.
            seen = q.state();
            signal ? q.requestStop() : q.requestQuit();
        };
        auto& q = s.make();
        q.requestQuit();
        EXPECT_EQ(seen, State::confirming);
        EXPECT_EQ(s.log, (Log{"confirm", "shutdown"})) << (signal ? "signal" : "quit");
    }
    // Cancelled with a request ignored meanwhile: still running, nothing started.
    Script s;
    // The stop request sent during the confirmation is dropped, not kept for later: after the no,
    // neither "shutdown" nor "endNow" follows.
    s.answers = {false};
    s.duringConfirm = [](QuitController& q) { q.requestStop(); };
    auto& q = s.make();
    q.requestQuit();
    EXPECT_EQ(q.state(), State::running);
    EXPECT_EQ(s.log, (Log{"confirm"}));
}

TEST(QuitController, ASecondRequestWhileShuttingDownEndsAtOnce)
{
    for (const bool signal : {false, true}) {
        Script s;
        s.answers = {true};
        auto& q = s.make();
        q.requestQuit();
        // `done` has not been called, so this request meets a shutdown still under way. It asks
        // nothing and goes straight to "endNow", without "finish".
        signal ? q.requestStop() : q.requestQuit();
        EXPECT_EQ(s.log, (Log{"confirm", "shutdown", "endNow"})) << (signal ? "signal" : "quit");
    }
}

TEST(QuitController, AShutdownEndingAtOnceFinishes)
{
    Log log;
    // Built without Script because its shutdown hook only stores `done`; here `done` is called
    // inside the hook, before requestQuit() has returned. The empty `confirm` would throw if
    // called, so the test also relies on `ask` being false.
    QuitController sync(QuitController::Hooks{
        .ask = false,
        .confirm = {},
        .shutdown = [&](std::function<void()> done) {
            log.push_back("shutdown");
            done();
        },
        .finish = [&] { log.push_back("finish"); },
        .endNow = [&] { log.push_back("endNow"); },
    });
    sync.requestQuit();
    EXPECT_EQ(log, (Log{"shutdown", "finish"}));
}

} // namespace
} // namespace velmora
