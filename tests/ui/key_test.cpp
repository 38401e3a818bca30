/*
 * Tests how the model handles the bot service's key: which texts pass as a key, how saving,
 * removing and undoing a removal change the store, the log and the notices, and how a check turns
 * the service's answer into a verdict. The actions first run over a scripted backend whose fields
 * a test sets and reads back. The last two tests use the real host and the loopback service, so
 * the verdict comes from real requests. A verdict carries the credential's generation, which tells
 * for which key it was made.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bot/bdk_error.hpp"
#include "ui/app_error.hpp"
#include "ui/host_fixture.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::bot;

namespace {

// Both bounds are included: 8 and 512 characters pass, 7 and 513 do not. The text "sk-abc def" has
// 10 characters, so it fails for its space and not its length, while '!' and '~', the ends of the
// accepted range, pass. The last case gives its length of 10 because a plain literal would end at
// the NUL after six characters.
TEST(PlausibleKey, PrintableAsciiOf8To512Characters)
{
    const struct {
        std::string key;
        bool plausible;
    } cases[] = {
        {std::string(7, 'k'), false},  {std::string(8, 'k'), true},       {std::string(512, 'k'), true},
        {std::string(513, 'k'), false}, {"sk-abc def", false},             {"sk-abc\tdef", false},
        {"sk-abcdéf", false},           {"!~!~!~!~", true},                {"", false},
        {std::string("sk-abc\0def", 10), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppModel::isPlausibleKey(c.key), c.plausible) << c.key;
}

using KeyActions = test::ModelFixture;

TEST_F(KeyActions, SavingTrimsTheKeyRefusesAnImplausibleOneAndEndsTheUndoOffer)
{
    auto& m = make();
    // Opens an undo offer without a removal, to see which of the saves below ends it.
    m.setRemovedKey("sk-old-key-1234");
    const auto refreshes = m.refreshes();
    // Trimming takes only the ends, so the space inside makes this key implausible and nothing
    // reaches the store.
    EXPECT_FALSE(test::await(m.saveKey("sk-abc def1")));
    EXPECT_FALSE(script->savedKey);
    ASSERT_EQ(m.toasts().size(), 1u);
    EXPECT_EQ(m.toasts()[0].text.toStdString(), m.message(std::make_exception_ptr(AppError("key-invalid"))));
    EXPECT_TRUE(m.canUndoRemoveKey()) << "a refused key keeps the offer";
    EXPECT_EQ(m.refreshes(), refreshes + 1);

    EXPECT_TRUE(test::await(m.saveKey("  sk-new-key-5678\n")));
    EXPECT_EQ(script->savedKey, "sk-new-key-5678");
    EXPECT_FALSE(m.canUndoRemoveKey());
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "credential-saved"}}));
    EXPECT_EQ(m.toasts().size(), 1u) << "no success notice";

    // A plausible key can still fail to be written; that gives false and an error notice.
    script->keyWriteFails = true;
    EXPECT_FALSE(test::await(m.saveKey("sk-new-key-9999")));
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::error);
}

TEST_F(KeyActions, RemovingOffersOneUndoThatNeverReplacesANewerKey)
{
    auto& m = make();
    // No key file: the removal still succeeds and logs, and offers nothing to undo.
    test::await(m.removeKey());
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "credential-removed"}}));
    EXPECT_FALSE(m.canUndoRemoveKey());
    const auto refreshes = m.refreshes();
    EXPECT_FALSE(test::await(m.undoRemoveKey()));
    EXPECT_EQ(m.refreshes(), refreshes) << "nothing held: no refresh";

    script->savedKey = "sk-first-key-1";
    test::await(m.removeKey());
    EXPECT_FALSE(script->savedKey);
    // The model itself holds the removed text, which is what the undo writes back.
    EXPECT_EQ(m.removedKey(), "sk-first-key-1");
    EXPECT_TRUE(test::await(m.undoRemoveKey()));
    EXPECT_EQ(script->savedKey, "sk-first-key-1");
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "credential-restored"}}));
    EXPECT_FALSE(m.canUndoRemoveKey());

    // Another key saved meanwhile stays; the offer ends anyway.
    test::await(m.removeKey());
    // Written straight to the store, so the model still holds the first key when the undo runs.
    // Restoring it would overwrite the newer key.
    script->savedKey = "sk-other-key-2";
    const auto logged = script->logged.size();
    EXPECT_FALSE(test::await(m.undoRemoveKey()));
    EXPECT_EQ(script->savedKey, "sk-other-key-2");
    EXPECT_EQ(script->logged.size(), logged);
    EXPECT_FALSE(m.canUndoRemoveKey());

    // A removal that fails keeps the offer as it was.
    test::await(m.removeKey());
    ASSERT_TRUE(m.canUndoRemoveKey());
    script->savedKey = "sk-third-key-3";
    script->keyWriteFails = true;
    test::await(m.removeKey());
    // The offer is still the one from the removal before, and not the third key, which was never
    // removed.
    EXPECT_EQ(m.removedKey(), "sk-other-key-2");
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::error);
}

TEST_F(KeyActions, TheCheckReadsTheFirstBotsSessionFromItsCursor)
{
    auto& m = make();
    script->credential = Credential{"sk-key-0001", CredentialSource::saved};
    test::await(m.refresh());
    test::await(m.checkKey());
    EXPECT_TRUE(script->verdicts.empty()) << "no bot, nothing to prove the key with";
    EXPECT_EQ(script->count("makeClient"), 0u);

    // Two bots, yet one read is counted below: the first bot's session is enough to prove a key.
    script->bots = {bot("kitchen", "11"), bot("hall", "12")};
    script->generation = 4;
    test::await(m.refresh());
    test::await(m.checkKey());
    EXPECT_EQ(script->count("readEntries:-1"), 1u) << "no cursor: from the start";
    // The generation set above comes first, then whether the key worked, then whether it was
    // refused; the 401 below swaps the last two.
    EXPECT_EQ(script->verdicts.back(), (test::Script::Verdict{4, true, false}));

    // With a cursor the check reads on from entry 42 and not from the start of the session.
    script->cursors["kitchen"] = Cursor{"42", "42", 0, std::nullopt};
    script->bdkFails = std::make_exception_ptr(BdkError("GET entries: 401", BdkError::Kind::auth, 401));
    test::await(m.checkKeyIfUnchecked());
    EXPECT_EQ(script->count("readEntries:42"), 1u);
    EXPECT_EQ(script->verdicts.back(), (test::Script::Verdict{4, false, true}));

    // Failures that say nothing about the key record nothing, yet refresh.
    const auto verdicts = script->verdicts.size();
    for (auto failure : {std::make_exception_ptr(BdkError("GET entries: 500", BdkError::Kind::upstream, 500)),
                         std::make_exception_ptr(BdkError("GET entries: timed out", BdkError::Kind::network)),
                         std::make_exception_ptr(std::runtime_error("other"))}) {
        script->bdkFails = failure;
        const auto refreshes = m.refreshes();
        test::await(m.checkKey());
        EXPECT_EQ(script->verdicts.size(), verdicts);
        EXPECT_EQ(m.refreshes(), refreshes + 1);
    }

    // Only an unchecked key is checked at launch.
    script->access = AcceptedState::ok;
    // Brings the changed access into the model's snapshot before the check is asked for.
    test::await(m.refresh());
    const auto calls = script->calls.size();
    test::await(m.checkKeyIfUnchecked());
    // Not a single backend call was made, so a key already proved costs no request at launch.
    EXPECT_EQ(script->calls.size(), calls);

    // Without a key the check ends silently.
    script->credential.reset();
    test::await(m.refresh());
    test::await(m.checkKey());
    EXPECT_TRUE(m.toasts().empty());
    // Asking for a client without a key is an error, where the check above just ends.
    EXPECT_THROW(test::await(m.client()), AppError);
}

// Against the bot service faked on loopback, with the real gateway host.
struct KeyCheck : test::HostFixture {
    // A key and one bot on a session the fake service knows; the add proves the key.
    AppModel& launchWithBot()
    {
        // Saved before the launch, so the model starts with the key and the add below can use it.
        saveKey("sk-good-key-0001");
        auto& m = launch();
        const auto session = bdk.createSession("Kitchen", 0);
        EXPECT_TRUE(test::await(m.addBySession(session, "Kitchen", true)));
        EXPECT_EQ(access(), AcceptedState::ok);
        return m;
    }
};

TEST_F(KeyCheck, ARejectedKeyIsRecordedAFailingServiceLeavesTheVerdict)
{
    auto& m = launchWithBot();
    // Neither a 500 nor a dropped connection says anything about the key, so the verdict from
    // adding the bot has to stay.
    bdk.inject({.call = test::FakeBdk::Call::entries, .status = 500});
    test::await(m.checkKey());
    EXPECT_EQ(access(), AcceptedState::ok);
    bdk.inject({.call = test::FakeBdk::Call::entries, .drop = true});
    test::await(m.checkKey());
    EXPECT_EQ(access(), AcceptedState::ok);

    // True although the service refuses this key: saving reports the write, and the verdict comes
    // separately from the check that follows.
    EXPECT_TRUE(test::await(m.saveKey(std::string(test::FakeBdk::rejectedKey))));
    EXPECT_EQ(access(), AcceptedState::rejected) << "the check after saving";
}

TEST_F(KeyCheck, AVerdictForAKeyReplacedMeanwhileIsDropped)
{
    auto& m = launchWithBot();
    test::await(m.saveKey(std::string(test::FakeBdk::rejectedKey)));
    ASSERT_EQ(access(), AcceptedState::rejected);

    // The rejected key's check waits for its answer while a good key is saved and proved.
    bdk.inject({.call = test::FakeBdk::Call::entries, .stall = 1500ms});
    // The next save must wait until the request with the rejected key has reached the service. A
    // count above this one shows that it has.
    const auto requests = bdk.requests().size();
    auto stale = m.checkKey();
    ASSERT_TRUE(test::spinUntil([&] { return bdk.requests().size() > requests; }));
    // Had the old check ended already, its answer would not be late and the test would prove
    // nothing.
    ASSERT_FALSE(stale.done());
    test::await(m.saveKey("sk-good-key-0002"));
    EXPECT_EQ(access(), AcceptedState::ok);
    test::await(std::move(stale));
    EXPECT_EQ(access(), AcceptedState::ok) << "the late 401 belonged to the replaced key";
}

} // namespace
