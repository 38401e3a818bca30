/*
 * Drives RunStore with a clock the tests set themselves and a loop that runs only when it is
 * drained, so time and work advance at chosen points. Start opens a run at step 0, claim or take
 * adds the next step, and check says how a delivery at a given step would be treated. Gated work
 * stays pending until a test cancels the gate and drains the loop, and the next step is open only
 * once the current one has settled. The later tests cover expiry and the lifetimes of store, task
 * and loop.
 */
#include "core/conversation/run_store.hpp"

#include <memory>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/cancel_signal.hpp"
#include "core/async/wait_time.hpp"
#include "core/store/random.hpp"
#include "support/loop_driver.hpp"

namespace velmora {
namespace {

using Store = RunStore<std::string, std::string>;
using Kind = StepCheckKind;

// Work that answers `reply` once its gate opens; counts how often it ran.
struct Work {
    // Both are shared because the coroutine keeps its own references, so a test can open the gate
    // or read the count whichever of the two lives longer.
    std::shared_ptr<CancelSignal> gate = std::make_shared<CancelSignal>();
    std::shared_ptr<int> runs = std::make_shared<int>(0);

    // Static, with everything passed by value: a coroutine copies its parameters into its frame,
    // so a suspended body does not depend on the Work or the lambda that called it.
    static asio::awaitable<std::string> body(std::shared_ptr<CancelSignal> gate, std::shared_ptr<int> runs,
                                             std::string reply)
    {
        // Counted before the gate, so work that never gets past it still shows up.
        ++*runs;
        // Ends early when the gate is cancelled. Until then the step counts as working, which is
        // how the tests hold it there.
        co_await gate->sleep(WaitTime::maxMs);
        co_return reply;
    }

    // Fits both `start` (given the run id) and `claim` (given the state).
    std::function<asio::awaitable<std::string>(std::string)> make(std::string reply) const
    {
        // An ordinary lambda that calls the coroutine, not a coroutine itself. Captures of a
        // coroutine lambda stay in the lambda object and would dangle if that were destroyed while
        // the work is suspended.
        return [g = gate, r = runs, reply](std::string) { return body(g, r, reply); };
    }
};

bool accept(const std::string&)
{
    return true;
}

// Member order matters: the store is built from ctx's executor and its clock reads `now` through
// this fixture, so both come first. Setting `now` moves the store's time at once, without running
// the loop.
struct StoreFixture {
    asio::io_context ctx;
    double now = 1000;
    std::shared_ptr<Store> store = Store::create(ctx.get_executor(), 1000, [this] { return now; });

    void drain() { test::drain(ctx); }
};

TEST(RunStore, RunIdsAndFingerprints)
{
    // Valid means exactly 16 lower-case hex digits. The last entry is 14 digits plus a two-byte
    // character, so it has the right byte length and must still fail.
    const std::pair<const char*, bool> ids[] = {
        {"0123456789abcdef", true}, {"0123456789abcdeF", false}, {"0123456789abcde", false},
        {"0123456789abcdef0", false}, {"", false}, {"0123456789abcdeg", false}, {"0123456789abcd\xC3\xA9", false},
    };
    for (const auto& [text, valid] : ids)
        EXPECT_EQ(Store::isRunId(text), valid) << text;

    StoreFixture f;
    Work w;
    const auto started = f.store->start("tok", "s", w.make("hi"));
    EXPECT_TRUE(Store::isRunId(started.id));
    EXPECT_EQ(Random::toHex(Store::fingerprint("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Every verdict of the check, each against a run brought into the named condition.
TEST(RunStore, CheckVerdicts)
{
    // working leaves the gate of step 0 shut. The other three let step 0 settle first; ended then
    // finishes the run, and atStep1 has step 1 claimed with the text "first" and settled too.
    enum class Setup { working, settled, ended, atStep1 };
    struct Case {
        const char* name;
        Setup setup;
        const char* token;
        std::int64_t step;
        const char* input;
        bool knownId;
        Kind want;
    };
    // With the run at step n, n again is repeat or changed depending on the input, n + 1 is next,
    // early or ended, and other numbers are unknown. Step 0 has the empty text on record, so ""
    // repeats it and "hi" changes it. A wrong token gives the same unknown as a missing run, so
    // the answer does not reveal that the run exists.
    const Case cases[] = {
        {"next once step 0 settled", Setup::settled, "tok", 1, "hello", true, Kind::next},
        {"early while step 0 works", Setup::working, "tok", 1, "hello", true, Kind::early},
        {"step 0 again with the empty text", Setup::working, "tok", 0, "", true, Kind::repeat},
        {"step 0 again on an ended run", Setup::ended, "tok", 0, "", true, Kind::repeat},
        {"step 0 again with another text", Setup::settled, "tok", 0, "hi", true, Kind::changed},
        {"next step of an ended run", Setup::ended, "tok", 1, "hello", true, Kind::ended},
        {"two ahead", Setup::settled, "tok", 2, "", true, Kind::unknown},
        {"one behind", Setup::atStep1, "tok", 0, "", true, Kind::unknown},
        {"no step number", Setup::settled, "tok", -1, "", true, Kind::unknown},
        {"another token", Setup::settled, "other", 1, "hello", true, Kind::unknown},
        {"no such run", Setup::settled, "tok", 1, "hello", false, Kind::unknown},
        {"retry of step 1", Setup::atStep1, "tok", 1, "first", true, Kind::repeat},
        {"step 1 changed", Setup::atStep1, "tok", 1, "second", true, Kind::changed},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        Work w;
        const auto started = f.store->start("tok", "state0", w.make("opened"));
        if (c.setup != Setup::working) {
            // Cancelling alone settles nothing. The work resumes and its reply is recorded while
            // the loop is drained.
            w.gate->cancel();
            f.drain();
        }
        if (c.setup == Setup::ended)
            f.store->finish(started.id);
        if (c.setup == Setup::atStep1) {
            const auto claim = f.store->claim(started.id, "tok", 1, "first", accept,
                                              [](std::string) -> asio::awaitable<std::string> { co_return "one"; });
            // Stops here if step 1 was not taken, because the verdicts below would then be about
            // step 0.
            ASSERT_TRUE(claim.taken) << c.name;
            f.drain();
        }
        // The substitute has the form of a run id, so the unknown verdict comes from the lookup
        // and not from the format.
        const std::string id = c.knownId ? started.id : "ffffffffffffffff";
        const auto verdict = f.store->check(id, c.token, c.step, c.input);
        EXPECT_EQ(verdict.kind, c.want) << c.name;
        EXPECT_EQ(verdict.text(), stepCheckText(c.want)) << c.name;
        if (c.want == Kind::next)
            EXPECT_EQ(verdict.state, "state0") << c.name;
        // A repeat has to carry the task, since the caller answers a retry by awaiting it.
        if (c.want == Kind::repeat) {
            EXPECT_TRUE(verdict.state) << c.name;
            EXPECT_TRUE(verdict.task) << c.name;
            // For step 0 this is the very task that start returned, not another one with an equal
            // reply.
            if (c.step == 0)
                EXPECT_EQ(verdict.task, started.response) << c.name;
        }
    }
    EXPECT_EQ(stepCheckText(Kind::next), "next");
    EXPECT_EQ(stepCheckText(Kind::early), "early");
}

// A retry while the step's work runs awaits the very task of the first delivery: one run of the
// work, one reply for both; a retry after the end gets the stored reply at once.
TEST(RunStore, RetryAwaitsTheSameTaskAsTheFirstDelivery)
{
    StoreFixture f;
    Work opening;
    const auto started = f.store->start("tok", "s", opening.make("opened"));
    // Step 0 has to settle first, or the claim of step 1 would be early.
    opening.gate->cancel();
    f.drain();

    Work w;
    const auto first = f.store->claim(started.id, "tok", 1, "what time is it", accept,
                                      [&w](std::string state) { return Work::body(w.gate, w.runs, state + ":answer"); });
    ASSERT_TRUE(first.taken);
    // Uses the same gate and counter as the first claim. If this maker were run as well, the count
    // would reach 2 and the replies could differ.
    const auto second = f.store->claim(started.id, "tok", 1, "what time is it", accept,
                                       [&w](std::string) { return Work::body(w.gate, w.runs, "second work"); });
    ASSERT_FALSE(second.taken);
    ASSERT_EQ(second.refused->kind, Kind::repeat);
    EXPECT_EQ(second.refused->task, first.taken);
    // Step 1 is still working, so step 2 is early; the same question gives next once the gate has
    // opened.
    EXPECT_EQ(f.store->check(started.id, "tok", 2, "more").kind, Kind::early);

    auto a = test::spawn(f.ctx, first.taken->result());
    auto b = test::spawn(f.ctx, second.refused->task->result());
    f.drain();
    EXPECT_FALSE(a->done);
    // Both coroutines had to run up to their wait before they could be counted, hence the drain
    // above.
    EXPECT_EQ(first.taken->waiting(), 2u);

    w.gate->cancel();
    f.drain();
    ASSERT_TRUE(a->done && b->done);
    EXPECT_EQ(a->value, "s:answer");
    EXPECT_EQ(b->value, "s:answer");
    EXPECT_EQ(*w.runs, 1);
    EXPECT_EQ(f.store->check(started.id, "tok", 2, "more").kind, Kind::next);

    auto late = test::spawn(f.ctx, f.store->check(started.id, "tok", 1, "what time is it").task->result());
    f.drain();
    EXPECT_EQ(late->value, "s:answer");
}

TEST(RunStore, ClaimRunsTheAcceptanceTestAndChangesOnlyThroughUpdate)
{
    StoreFixture f;
    Work w;
    const auto started = f.store->start("tok", "s0", w.make("opened"));
    w.gate->cancel();
    f.drain();

    std::string seen;
    auto make = [&](std::string state) -> asio::awaitable<std::string> {
        seen = state;
        co_return "done";
    };
    // A refusal by the acceptance callback still has the kind next: the step was in order, it was
    // just not accepted. Nothing is recorded, so the same step 1 can be claimed again below.
    const auto refused = f.store->claim(started.id, "tok", 1, "x", [](const std::string&) { return false; }, make);
    ASSERT_TRUE(refused.refused);
    EXPECT_EQ(refused.refused->kind, Kind::next);
    EXPECT_EQ(refused.refused->state, "s0");

    f.store->update(started.id, [](std::string& s) { s += "+u"; });
    const auto taken = f.store->claim(started.id, "tok", 1, "x", accept, make);
    ASSERT_TRUE(taken.taken);
    f.drain();
    // The work is given the state as it was when claimed, with the update in it: "s0" plus "+u".
    // Its reply "done" does not find its way into the state.
    EXPECT_EQ(seen, "s0+u");
    EXPECT_EQ(f.store->state(started.id), "s0+u");
    EXPECT_EQ(f.store->state(started.id, "tok"), "s0+u");
    // A wrong token reads like an absent run, whereas the overload without a token does not check
    // one.
    EXPECT_EQ(f.store->state(started.id, "other"), std::nullopt);
    EXPECT_EQ(f.store->state("ffffffffffffffff"), std::nullopt);

    // Operations on a run that is not there change nothing.
    f.store->finish("ffffffffffffffff");
    f.store->update("ffffffffffffffff", [](std::string& s) { s = "changed"; });
    // Still one run, so the update of an unknown id did not create an entry.
    EXPECT_EQ(f.store->size(), 1u);
}

TEST(RunStore, TakeNeedsASettledLiveRunAtTheNextStep)
{
    StoreFixture f;
    Work w;
    const auto started = f.store->start("tok", "s", w.make("opened"));
    auto make = []() -> asio::awaitable<std::string> { co_return "taken"; };
    // Unlike claim, take has no verdict to hand back, so a step that is not ready is an exception.
    // Here step 0 is still working, the condition that check reports as early.
    try {
        f.store->take(started.id, 1, "x", make);
        FAIL() << "a working run was taken";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), "step not checked");
    }
    w.gate->cancel();
    f.drain();
    // The run is settled at step 0, so step 2 skips one.
    EXPECT_THROW(f.store->take(started.id, 2, "x", make), RunError);
    EXPECT_THROW(f.store->take("ffffffffffffffff", 1, "x", make), RunError);

    const auto task = f.store->take(started.id, 1, "x", make);
    f.drain();
    ASSERT_TRUE(task->peek());
    EXPECT_EQ(*task->peek(), "taken");
    f.store->finish(started.id);
    // Step 2 would be the next one in order; it is the finish that makes this throw.
    EXPECT_THROW(f.store->take(started.id, 2, "y", make), RunError);
}

// Runs live ttlMs after their last accepted step; only a sweep removes them, and only start,
// check (so claim) and size sweep.
TEST(RunStore, OldRunsAreSweptByTheClock)
{
    StoreFixture f; // ttl 1000, clock at 1000
    Work w;
    const auto a = f.store->start("tok", "a", w.make("a"));
    w.gate->cancel();
    f.drain();

    // The claim moves a's expiry from 1000 + 1000 = 2000 to 1500 + 1000 = 2500. The loop is not
    // drained again until the end, so the work of this claim and of b is still outstanding when
    // their runs are swept.
    f.now = 1500;
    ASSERT_TRUE(f.store->claim(a.id, "tok", 1, "x", accept, w.make("one")).taken); // a now lives until 2500
    const auto b = f.store->start("tok", "b", w.make("b"));                      // until 2500 as well
    f.store->finish(b.id);                                                          // finishing does not extend

    // One millisecond before both expiries. Finding two runs also proves that the claim extended
    // a, which would otherwise have gone at 2000.
    f.now = 2499;
    EXPECT_EQ(f.store->size(), 2u);
    EXPECT_EQ(f.store->check(b.id, "tok", 0, "").kind, Kind::repeat); // a retry does not extend either

    f.now = 2500; // expiresAt equal to the clock: gone at the next sweep
    EXPECT_EQ(f.store->state(a.id), "a"); // no sweep yet
    // check sweeps before it looks the run up, so the run that state() could still read a moment
    // ago is already unknown.
    EXPECT_EQ(f.store->check(a.id, "tok", 1, "x").kind, Kind::unknown);
    EXPECT_EQ(f.store->state(a.id), std::nullopt);
    EXPECT_EQ(f.store->size(), 0u);
    f.drain(); // the work of a run that is gone settles nothing and recreates nothing
    EXPECT_EQ(f.store->size(), 0u);
}

// The work holds the store: dropping the owner, or the whole loop, with work under way and a
// coroutine waiting on it, leaves nothing dangling.
TEST(RunStore, WorkOutlivesItsOwnerAndDiesWithItsLoop)
{
    // Gate and waiter are declared outside the blocks so that they can be used after a store or
    // loop is gone.
    auto gate = std::make_shared<CancelSignal>();
    std::shared_ptr<test::Spawned<std::string>> waiter;
    {
        asio::io_context ctx;
        auto store = Store::create(ctx.get_executor(), 1000, [] { return 0.0; });
        auto started = store->start("tok", "s", [gate](std::string id) {
            return Work::body(gate, std::make_shared<int>(0), "opened " + id);
        });
        waiter = test::spawn(ctx, started.response->result());
        // Drops the last reference held by the test. The pending work has to keep the store alive,
        // because its reply is still to be recorded there.
        store.reset();
        test::drain(ctx);
        EXPECT_FALSE(waiter->done);

        gate->cancel();
        test::drain(ctx);
        ASSERT_TRUE(waiter->done);
        // The id inside the reply shows that start passes the new run's id to the maker.
        EXPECT_EQ(waiter->value, "opened " + started.id);
    }
    {
        auto never = std::make_shared<CancelSignal>();
        // On the heap so that the loop can be destroyed at a chosen point, ahead of the store and
        // the task.
        auto ctx = std::make_unique<asio::io_context>();
        auto store = Store::create(ctx->get_executor(), 1000, [] { return 0.0; });
        auto started = store->start("tok", "s", [never](std::string) {
            return Work::body(never, std::make_shared<int>(0), "never");
        });
        waiter = test::spawn(*ctx, started.response->result());
        test::drain(*ctx);
        // Proves that the waiter is suspended on the task before the loop goes; otherwise the zero
        // below would prove nothing.
        EXPECT_EQ(started.response->waiting(), 1u);
        // The loop goes first, while the store and the task are still held here.
        ctx.reset();
        // Destroying the loop destroys the suspended coroutine frames, and the waiter takes itself
        // off the task on the way. The task was never answered, so it must not look done.
        EXPECT_EQ(started.response->waiting(), 0u);
        EXPECT_FALSE(started.response->done());
    }
    // The waiter's record outlives its coroutine and must not report a result that never came.
    EXPECT_FALSE(waiter->done);
}

} // namespace
} // namespace velmora
