/*
 * Tests the address card from two sides: the static address check on its own, and the presenter
 * sending through a running model. The scripted host can hold the "subscribe" call, which lets a
 * test look at the card in mid-request, then release the call and spin the event loop until the
 * outcome is in.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/model_fixture.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/stay_in_touch_presenter.hpp"

namespace velmora {
namespace {

QString repeat(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(StayInTouch, AcceptsOnlyAWholePlausibleAddress)
{
    // 254 user-perceived characters in all: "a…a@b.cd", and the same with accents that take two
    // code points each.
    const QString longest = repeat("a", 249) + "@b.cd";
    // 249 characters and the 5 of "@b.cd" make 254, but here 2 × 249 + 5 = 503 code points. The
    // row is valid, so the limit must count characters as a reader sees them.
    const QString accented = repeat(QString::fromUtf8("e\u0301"), 249) + "@b.cd";
    struct Case {
        QString email;
        bool valid;
    } cases[] = {
        {"me@example.org", true},
        {"  me@example.org \n", true},
        {QString::fromUtf8("\u3000me@example.org\u2028"), true},
        {longest, true},
        {accented, true},
        {"a" + longest, false},
        {"me@example", false},
        {"me@@example.org", false},
        {"me@exa@mple.org", false},
        {"m e@example.org", false},
        {QString::fromUtf8("me\u3000x@example.org"), false},
        {QString::fromUtf8("me@exam\u00a0ple.org"), false},
        {"@example.org", false},
        {"me@.org", false},
        {"me@example.", false},
        {"", false},
        {"say me@example.org please", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StayInTouchPresenter::isValid(c.email), c.valid) << c.email.toStdString();
}

struct StayInTouchModel : test::ModelFixture {
    void SetUp() override
    {
        make();
        // The presenter is made without a model argument and finds it through this singleton, so
        // attach first.
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }
};

TEST_F(StayInTouchModel, SendsTheTrimmedAddressOnceAndShowsTheOutcome)
{
    StayInTouchPresenter card;
    EXPECT_EQ(card.noteKey(), "emailNote");
    EXPECT_FALSE(card.canSend());
    card.send();  // nothing to send
    card.setEmail(" me@example.org\n");
    EXPECT_TRUE(card.canSend());

    // Held before send(), so the request stays open for the checks that follow.
    script->hold.insert("subscribe");
    QSignalSpy sending(&card, &StayInTouchPresenter::sendingChanged);
    card.send();
    EXPECT_TRUE(card.sending());
    EXPECT_FALSE(card.canSend());
    card.send();  // one request at a time
    card.setEmail("you@example.org");  // an edit does not cancel the request
    script->release("subscribe");
    ASSERT_TRUE(test::spinUntil([&] { return !card.sending(); }));
    // A single entry covers three cases: the send with no address, the second send during the
    // request, and the later edit, which must not change the address already taken.
    EXPECT_EQ(script->subscribed, std::vector<std::string>{"me@example.org"});
    // One change to true and one back to false; the ignored sends add none.
    EXPECT_EQ(sending.size(), 2);
    EXPECT_EQ(card.noteKey(), "emailSent");

    // Any change of the address puts the standing note back.
    QSignalSpy note(&card, &StayInTouchPresenter::noteKeyChanged);
    // Only a space is added, so the trimmed address stays the same, and the note still goes back.
    card.setEmail("you@example.org ");
    EXPECT_EQ(card.noteKey(), "emailNote");
    EXPECT_EQ(note.size(), 1);

    script->subscribeRefused = true;
    card.send();
    EXPECT_EQ(card.noteKey(), "emailFailed");
    EXPECT_EQ(script->subscribed.back(), "you@example.org");
}

TEST_F(StayInTouchModel, ARequestEndingAfterThePageWentWritesNothing)
{
    auto card = std::make_unique<StayInTouchPresenter>();
    card->setEmail("me@example.org");
    script->hold.insert("subscribe");
    card->send();
    // Destroys the card while its request is still held, so the answer arrives with no card left.
    card.reset();
    script->release("subscribe");
    // The request itself runs to its end.
    ASSERT_TRUE(test::spinUntil([&] { return !script->subscribed.empty(); }));
    // Gives a late continuation time to run inside this test, where a write to the destroyed card
    // could show.
    test::spinFor(20);
}

TEST(StayInTouch, WithoutAModelNothingIsSent)
{
    StayInTouchPresenter card;
    card.setEmail("me@example.org");
    card.send();
    EXPECT_FALSE(card.sending());
    EXPECT_EQ(card.noteKey(), "emailNote");
}

} // namespace
} // namespace velmora
