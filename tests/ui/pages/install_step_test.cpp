/*
 * Checks the step that brings a finished Shortcut to a phone or to this computer. The first tests
 * cover plain rules: what is offered, how a copy is ordered, and how the checklist reads. The next
 * ones draw QR codes and read them back from the pixels. The last ones run the presenters over a
 * scripted host, where a press starts work that ends later in the event loop, so they wait for the
 * busy flag to fall before looking at links, orders or the build on show.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include "ui/kit/qr_picture.hpp"
#include "ui/kit/qr_reader.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/install_step_presenter.hpp"
#include "ui/pages/install_step_rules.hpp"
#include "ui/pages/mac_install_presenter.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/qr_code.hpp"

namespace velmora {
namespace {

using State = PhoneDelivery::State;
namespace Install = InstallStep;

TEST(InstallStepRules, WhatTheSendingSectionOffersInEachState)
{
    // The expected offers are, in order: the offer of a signed copy, the file card, the link card
    // and the note on consent. Whether the present file is signed matters only in the send state;
    // elsewhere a new copy is delivered, so the link card is open even for an unsigned file.
    struct Case {
        State state;
        bool isSigned;
        bool appleSigning;
        bool copying;
        bool linking;
        Install::Offers offers;
    } cases[] = {
        // A signed file to send: both cards, nothing else.
        {State::send, true, false, false, false, {false, true, true, false}},
        // Unsigned: the offer of a signed copy, and no link a phone could not open.
        {State::send, false, false, false, false, {true, true, false, false}},
        {State::send, false, true, false, false, {true, true, false, false}},
        // Outside `send` the cards make a copy first: the note while consent is missing.
        {State::gone, false, false, false, false, {false, true, true, true}},
        {State::gone, false, true, false, false, {false, true, true, false}},
        {State::installed, true, false, false, false, {false, true, true, true}},
        {State::trying, false, true, false, false, {false, true, true, false}},
        // Each card takes no press while the other one works.
        {State::send, true, true, true, false, {false, true, false, false}},
        {State::send, true, true, false, true, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Install::offers(c.state, c.isSigned, c.appleSigning, c.copying, c.linking), c.offers)
            << PhoneDelivery::name(c.state) << " signed " << c.isSigned << " consent " << c.appleSigning << " copying "
            << c.copying << " linking " << c.linking;
    }
}

TEST(InstallStepRules, ACopyReplacesUnlessTheShortcutIsInUse)
{
    // The two flags are whether the copy replaces the old Shortcut and whether it is for another
    // account. In send and gone the tick is ignored and the copy replaces. In installed and trying
    // nothing is replaced, because that Shortcut may be in use, and the tick is passed on.
    struct Case {
        State state;
        bool ticked;
        Install::CopyFlags flags;
    } cases[] = {
        {State::send, true, {true, false}},       {State::gone, true, {true, false}},
        {State::installed, false, {false, false}}, {State::installed, true, {false, true}},
        {State::trying, true, {false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Install::copyFlags(c.state, c.ticked), c.flags) << PhoneDelivery::name(c.state) << c.ticked;
}

TEST(InstallStepRules, StepsAreNumberedFromOneWithAnEmptyLineBetween)
{
    // Blank lines stand only between steps, so an empty list gives an empty text and three steps
    // hold two gaps.
    EXPECT_EQ(Install::numberedSteps({}), "");
    EXPECT_EQ(Install::numberedSteps({"Open the file."}), "1. Open the file.");
    EXPECT_EQ(Install::numberedSteps({"a", "b", "c"}), "1. a\n\n2. b\n\n3. c");
}

TEST(InstallStepRules, TheExpiryIsATimeInTheInterfaceLanguage)
{
    // 14:05 UTC on 1 March 2026.
    const double at = 1772373900000.0;
    UErrorCode status = U_ZERO_ERROR;
    // getGMT returns a shared zone that callers must not delete, while createInstance takes
    // ownership of the one it gets; hence the clone.
    std::unique_ptr<icu::Calendar> utc(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    struct Case {
        const char* locale;
        // The English time has U+202F, a narrow no-break space, before PM. An ordinary space would
        // look the same here but not compare equal.
        std::string time;
    } cases[] = {
        {"en", "2:05\u202FPM"}, {"de", "14:05"}, {"ja", "14:05"}, {"pt-BR", "14:05"}, {"zh-Hans", "14:05"},
    };
    // The locales are written as language tags with hyphens, as in pt-BR, so they go through
    // forLanguageTag.
    for (const Case& c : cases)
        EXPECT_EQ(Install::expiry(at, icu::Locale::forLanguageTag(c.locale, status), *utc), c.time) << c.locale;
}

TEST(InstallStepRules, TheOfferedShortcutIsTheFirstVisiblePendingAsk)
{
    // The creation times are small made-up numbers; only their order counts.
    auto token = [](std::string id, TokenState state, TokenKind kind, bool hasFile, double createdAt) {
        TokenView t;
        t.id = std::move(id);
        t.state = state;
        t.kind = kind;
        t.hasFile = hasFile;
        t.createdAt = createdAt;
        return t;
    };
    EXPECT_FALSE(Install::waiting({}));
    // A probe, a pending one without a file and an active one are never offered.
    EXPECT_FALSE(Install::waiting({token("probe", TokenState::pending, TokenKind::probe, true, 5),
                                   token("nofile", TokenState::pending, TokenKind::ask, false, 4),
                                   token("active", TokenState::active, TokenKind::ask, true, 3)}));
    // Of two, the newest comes first in the visible list.
    const auto offered = Install::waiting({token("old", TokenState::pending, TokenKind::ask, true, 1),
                                           token("new", TokenState::pending, TokenKind::ask, true, 2)});
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->id, "new");
}

TEST(InstallStepRules, TheMacChecklistFollowsTheStateOfAdding)
{
    // An empty table gives back each key, so the expected texts below are key names and do not
    // change with the wording.
    Tr tr;  // keys stand for their texts
    ShortcutBuild build;
    build.name = "Ask Kitchen";
    build.say = "Hey Siri, Ask Kitchen";
    using Kind = MacAddState::Kind;
    // Where both a signature and consent are missing, the two notes are joined by a space. If
    // nothing can sign, a missing file can still be made, so makeCopy stays; for an unsigned file
    // another copy would be just as unsigned, so no action is left.
    struct Case {
        MacAddState state;
        bool appleSigning;
        bool canSign;
        std::string note;
        bool warn;
        std::string hint;
        std::string action;
    } cases[] = {
        {{Kind::needsFile, ""}, true, true, "", false, "", "makeCopy"},
        {{Kind::needsFile, ""}, false, true, "signConsent", false, "", "makeCopy"},
        {{Kind::needsSigning, ""}, true, true, "installSigning", true, "", "makeCopy"},
        {{Kind::needsSigning, ""}, false, true, "installSigning signConsent", true, "", "makeCopy"},
        // Nothing can sign: no consent to ask, and an unsigned file is said to stay so.
        {{Kind::needsFile, ""}, false, false, "", false, "", "makeCopy"},
        {{Kind::needsSigning, ""}, false, false, "noSigningTool", true, "", ""},
        {{Kind::nameTaken, ""}, true, true, "installTaken", true, "installDeleteHow", "openShortcuts"},
        {{Kind::ready, ""}, false, true, "installAddNote", false, "", "add"},
        {{Kind::renamed, "Ask Kitchen 2"}, true, true, "installRenamed", true, "", "showInShortcuts"},
        {{Kind::added, ""}, true, true, "", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto steps = Install::macSteps(build, c.state, {}, c.appleSigning, c.canSign, tr);
        const auto& add = steps[0];
        EXPECT_EQ(add.note, c.note) << add.action;
        EXPECT_EQ(add.warn, c.warn) << c.note;
        EXPECT_EQ(add.hint, c.hint) << c.note;
        EXPECT_EQ(add.action, c.action) << c.note;
        // Only added ticks the step off. A renamed Shortcut keeps the step open, with a warning
        // and a way to look at it.
        EXPECT_EQ(add.done, c.state.kind == Kind::added);
        EXPECT_EQ(add.title, c.state.kind == Kind::added ? "installAdded" : "installAdd");
    }
}

TEST(InstallStepRules, TheLaterMacStepsTickThemselvesOff)
{
    Tr tr;
    ShortcutBuild build;
    build.say = "Hey Siri, Ask Kitchen";
    // The first step is done in all these cases, so only the answers decide how the second and
    // third look.
    const MacAddState added{MacAddState::Kind::added, ""};
    // The second row is the one where the phone step becomes current: answered on this computer
    // but not elsewhere. In the first row trying it here still comes first, and in the third the
    // phone step is done and loses its note and action.
    struct Case {
        bool answeredHere;
        bool answeredElsewhere;
        bool tryShown;
        bool phoneCurrent;
        std::string phoneNote;
        std::string phoneAction;
    } cases[] = {
        {false, false, true, false, "Hey Siri, Ask Kitchen \u00B7 installOnPhoneNote", "tips"},
        {true, false, false, true, "Hey Siri, Ask Kitchen \u00B7 installOnPhoneNote", "tips"},
        {true, true, false, false, "", ""},
    };
    for (const Case& c : cases) {
        Install::MacFacts facts;
        facts.answeredHere = c.answeredHere;
        facts.answeredElsewhere = c.answeredElsewhere;
        const auto steps = Install::macSteps(build, added, facts, true, true, tr);
        // Once an answer came from here, the step drops its action and note and changes its title.
        EXPECT_EQ(steps[1].action == "try", c.tryShown) << c.answeredHere;
        EXPECT_EQ(steps[1].title, c.answeredHere ? "installAnsweredHere" : "installTry");
        EXPECT_EQ(steps[1].note, c.answeredHere ? "" : "installTryNote");
        EXPECT_EQ(steps[2].current, c.phoneCurrent);
        EXPECT_EQ(steps[2].title, c.answeredElsewhere ? "installAnsweredThere" : "installOnPhone");
        EXPECT_EQ(steps[2].note, c.phoneNote);
        EXPECT_EQ(steps[2].action, c.phoneAction);
    }
    // Not added yet: nothing to try.
    const auto steps = Install::macSteps(build, {MacAddState::Kind::ready, ""}, {}, true, true, tr);
    // With the Shortcut merely ready, the second step is neither current nor pressable, although
    // no answer has come yet.
    EXPECT_FALSE(steps[1].current);
    EXPECT_EQ(steps[1].action, "");
}

TEST(InstallStepRules, MacFactsComeFromTheBuildsOwnToken)
{
    ShortcutBuild build;
    build.tokenId = "aaaaaaaaaaa1";
    // No token: only "opened" can hold.
    EXPECT_EQ(Install::macFacts(build, {}, {"aaaaaaaaaaa1"}), (Install::MacFacts{.opened = true}));
    TokenView other;
    other.id = "bbbbbbbbbbb2";
    // The other token is active and stands first in the list, so a lookup by position or state
    // would pick it. The expected facts come from the token whose id matches the build; opened
    // stays false because the last argument is empty.
    other.state = TokenState::active;
    TokenView own;
    own.id = build.tokenId;
    own.hasFile = true;
    own.usedAt = 5;
    own.answeredElsewhereAt = 6;
    EXPECT_EQ(Install::macFacts(build, {other, own}, {}),
              (Install::MacFacts{.hasFile = true, .onDevice = true, .answeredElsewhere = true}));
}

// Read back each module from the picture's centre pixels.
TEST(QrPicture, TheDrawnCodeReadsBackModuleForModule)
{
    const auto code = QRCode::image("http://kitchen-pc.local:8787/dl/AAAAAAAAAAAAAAAAAAAAA1", "M");
    ASSERT_TRUE(code);
    // One pixel per module, black for dark, with the quiet zone included in the width. This is the
    // form paintModules takes.
    QImage modules(code->width, code->width, QImage::Format_Grayscale8);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            modules.scanLine(y)[x] = code->dark(x, y) ? 0 : 255;

    QImage drawn(196, 196, QImage::Format_RGB32);
    // Red is neither of the two colours a code may have, so any spot the painting misses fails the
    // black-or-white check at the end.
    drawn.fill(Qt::red);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);  // the picture must switch it off itself
        QrPicture::paintModules(painter, modules, QRectF(0, 0, 196, 196));
    }
    // A module's side in pixels, generally not a whole number. Adding 0.5 to the module's index
    // before scaling lands near its middle, away from edges that rounding may shift by a pixel.
    const double side = 196.0 / code->width;
    int wrong = 0;
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            const QRgb p = drawn.pixel(int((x + 0.5) * side), int((y + 0.5) * side));
            // Adds one for each module whose drawn shade differs from the code, so a failure tells
            // how many are wrong.
            wrong += (qGray(p) < 128) != code->dark(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Hard edges: nothing but black and white.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ASSERT_TRUE(drawn.pixel(x, y) == qRgb(0, 0, 0) || drawn.pixel(x, y) == qRgb(255, 255, 255)) << x << "," << y;
}

// Turns a code into the one-pixel-per-module picture that the painting takes.
QImage modulesOf(const QRImage& code)
{
    QImage image(code.width, code.width, QImage::Format_Grayscale8);
    for (int y = 0; y < code.width; ++y)
        for (int x = 0; x < code.width; ++x)
            image.scanLine(y)[x] = code.dark(x, y) ? 0 : 255;
    return image;
}

QImage drawn(const QImage& modules)
{
    QImage out(196, 196, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    QrPicture::paintModules(painter, modules, QRectF(0, 0, 196, 196));
    return out;
}

// The drawn code read back by a reader written apart from the encoder, across the symbol sizes a
// link can take: small ones, ones with version blocks (7 and up) and a long count (10).
TEST(QrPicture, EachTextReadsBackFromItsDrawnCode)
{
    const std::string link = "http://kitchen-pc.local:8787/dl/AAAAAAAAAAAAAAAAAAAAA1";
    const std::string texts[] = {
        "http://a/dl/1",
        link,
        "http://[fd00:1234:5678:9abc:def0:1234:5678:9abc]:65535/dl/" + std::string(22, 'Z'),
        "http://" + std::string(100, 'k') + ".local:8787/dl/" + std::string(22, 'A'),
        "http://" + std::string(160, 'k') + ".local:8787/dl/" + std::string(22, 'A'),
        "K\u00fcche \u2615 \u65e5\u672c",
    };
    // Collects the symbol sizes met, because the encoder picks them from the text's length and the
    // texts do not name them.
    std::set<int> versions;
    for (const std::string& text : texts) {
        const auto code = QRCode::image(text, "M");
        ASSERT_TRUE(code) << text.size();
        // Without its quiet zone a symbol of version v is 17 + 4v modules wide: 33 modules give
        // version 4, 57 give version 10.
        versions.insert((code->width - 2 * QRCode::quietZone - 17) / 4);
        EXPECT_EQ(test::readQr(drawn(modulesOf(*code))), text);
    }
    // Guards the choice of texts: if one were shortened and a size dropped out, the loop would
    // still pass but cover less.
    EXPECT_TRUE(versions.count(1) && versions.count(4) && versions.count(8) && versions.count(10));

    // The reader reads the data: one module changed in it, and the text is another or none.
    const auto code = QRCode::image(link, "M");
    QImage modules = modulesOf(*code);
    // The last module inside the quiet zone at the bottom right. There is no finder pattern in
    // that corner; the data begin there, so the change hits the content.
    const int corner = code->width - QRCode::quietZone - 1;
    // Flips the module: 0 becomes 255 and 255 becomes 0.
    modules.scanLine(corner)[corner] ^= 255;
    // Error correction would mend a single module and return the link again. This holds only for a
    // reader that does not correct, and such a reader is what makes the checks above strict.
    EXPECT_NE(test::readQr(drawn(modules)), link);
}

// The page over the scripted host: a key, two bots, consent to sign, a folder for made files.
struct InstallPage : test::ModelFixture {
    void SetUp() override
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->bots = {test::bot("kitchen", "11"), test::bot("hall", "12")};
        // Made files go below the fixture's own folder, one folder per token id; tests remove such
        // a folder to make a Shortcut's file disappear.
        script->artifacts = dir / "data" / "Shortcuts";
        script->settings.appleSigning = true;
        make();
        test::await(model->refresh());
        // Presenters are built without a model argument, so the shared view must have the model
        // before a test makes one.
        ModelView::instance()->attach(*model);
    }
    void TearDown() override
    {
        // The view is a single shared instance that outlives the test, so it lets go of the model
        // before the fixture cleans up.
        ModelView::instance()->detach();
        ModelFixture::TearDown();
    }
    // Makes a Shortcut for the kitchen bot. Each call also adds an entry to the script's orders,
    // so the orders a page causes later start at index 1.
    ShortcutBuild made(bool sign = true)
    {
        ShortcutInput input;
        input.bot = "kitchen";
        auto build = test::await(model->makeShortcut(input, sign));
        EXPECT_TRUE(build);
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded above and an empty build returned instead of reading a missing one.
        return build ? *build : ShortcutBuild{};
    }
    static QImage modulesOf(const std::string& url)
    {
        const auto code = QRCode::image(url, "M");
        QImage image(code->width, code->width, QImage::Format_Grayscale8);
        for (int y = 0; y < code->width; ++y)
            for (int x = 0; x < code->width; ++x)
                image.scanLine(y)[x] = code->dark(x, y) ? 0 : 255;
        return image;
    }
    // The QR card as the page paints it, on a white page.
    static QImage card(const QImage& modules)
    {
        // The using-declaration lets the test call paintPicture directly, with a painter of its
        // own and no window.
        struct Card : QrPicture {
            using QrPicture::paintPicture;
        } item;
        item.setModules(modules);
        item.setEdge(QColor(0, 0, 0, 30));
        // The code takes 196 pixels and the card adds its margin on both sides.
        const int side = int(196 + 2 * QrPicture::margin);
        QImage out(side, side, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        item.paintPicture(painter, side);
        return out;
    }
    // The link expected from the scripted host for its nth request, counted from 1. Only the last
    // digit varies, so the length stays the same and the tenth link ends in 0.
    static std::string linkOf(int n)
    {
        return "http://kitchen-pc.local:8787/dl/AAAAAAAAAAAAAAAAAAAAA" + std::to_string(n % 10);
    }
};

TEST_F(InstallPage, ALinkShowsTheCodeOfItsOwnShortcutOnly)
{
    const auto first = made();
    InstallStepPresenter page;
    EXPECT_EQ(page.delivery(), "send");
    EXPECT_TRUE(page.qrEnabled());
    EXPECT_FALSE(page.qrShown());

    page.makeLink();
    // The busy flag is set within the call itself, before the event loop runs, so the other card
    // is closed at once.
    EXPECT_TRUE(page.linking());
    EXPECT_FALSE(page.finderEnabled());
    ASSERT_TRUE(test::spinUntil([&] { return !page.linking(); }));
    ASSERT_TRUE(page.qrShown());
    EXPECT_EQ(page.qr(), modulesOf(linkOf(1)));
    // The picture the page draws, card and margin included, reads back as the link. The
    // comparison prints nothing of it: a link is a secret even in a test's output.
    EXPECT_TRUE(test::readQr(card(page.qr())) == linkOf(1)) << "the drawn code is not the link";
    EXPECT_TRUE(page.expiryText().startsWith("Expires at ")) << page.expiryText().toStdString();
    EXPECT_EQ(script->links.size(), 1u);

    // Pressed again: a fresh link replaces the code.
    page.makeLink();
    ASSERT_TRUE(test::spinUntil([&] { return !page.linking(); }));
    EXPECT_EQ(page.qr(), modulesOf(linkOf(2)));

    // Another Shortcut on show hides it; the first one back shows it again.
    const auto second = made();
    // Making a Shortcut puts it on show. The code belongs to the first one and is hidden, not
    // thrown away, as the next step proves.
    EXPECT_FALSE(page.qrShown());
    model->setBuild(first);
    EXPECT_TRUE(page.qrShown());

    // A link that cannot be made (the file went meanwhile) keeps the earlier code.
    std::filesystem::remove_all(*script->artifacts / first.tokenId);
    page.makeLink();
    ASSERT_TRUE(test::spinUntil([&] { return !page.linking(); }));
    // Still two: the failed attempt left no link behind.
    EXPECT_EQ(script->links.size(), 2u);
    EXPECT_EQ(page.qr(), modulesOf(linkOf(2)));
}

TEST_F(InstallPage, AnUnsignedShortcutIsNotLinked)
{
    made(false);
    InstallStepPresenter page;
    EXPECT_TRUE(page.showsUnsignedOffer());
    EXPECT_FALSE(page.qrEnabled());
    page.makeLink();
    // The press itself does nothing: no work starts, so the rule does not rest on the card being
    // disabled.
    EXPECT_FALSE(page.linking());
    EXPECT_TRUE(script->links.empty());
}

// Where nothing can sign, every Shortcut is made unsigned: the page takes the unsigned paths and
// never shows the note on signing consent, which would promise a signature no copy gets.
struct InstallPageWithoutSigner : InstallPage {
    void SetUp() override
    {
        // Must come before the base set-up, which makes the model.
        signs = false;
        InstallPage::SetUp();
    }
};

TEST_F(InstallPageWithoutSigner, TakesTheUnsignedPathsAndPromisesNoSignature)
{
    // Consent is taken away so that the last check means something: with it given, the note would
    // be absent anyway.
    script->settings.appleSigning = false;
    test::await(model->refresh());
    ASSERT_FALSE(model->canSign());
    // A signed Shortcut is asked for here, yet an unsigned one comes back, without an error.
    const auto first = made();
    EXPECT_FALSE(first.isSigned);
    InstallStepPresenter page;
    EXPECT_EQ(page.delivery(), "send");
    EXPECT_TRUE(page.showsUnsignedOffer());
    EXPECT_FALSE(page.qrEnabled());
    EXPECT_TRUE(page.finderEnabled());
    // The checklist for this computer offers no signed copy either.
    MacInstallPresenter mac;
    ASSERT_EQ(mac.steps().size(), 3);
    // The first entry is the step of adding the Shortcut.
    const QVariantMap add = mac.steps().at(0).toMap();
    EXPECT_EQ(add.value("note").toString().toStdString(), model->tr()["noSigningTool"]);
    EXPECT_EQ(add.value("action").toString(), "");

    std::filesystem::remove_all(*script->artifacts / first.tokenId);
    test::await(model->refresh());
    // In this state the note would normally appear while consent is missing; here it must not,
    // because no copy can be signed.
    EXPECT_EQ(page.delivery(), "gone");
    EXPECT_FALSE(page.showsSignNote());
}

TEST_F(InstallPage, OutsideSendACardDeliversAFreshCopy)
{
    const auto first = made();
    // The Shortcut answers already: a copy for another account, which replaces nothing.
    script->tokens.back().state = TokenState::active;
    script->tokens.back().usedAt = 1;
    test::await(model->refresh());
    InstallStepPresenter page;
    EXPECT_EQ(page.delivery(), "installed");
    EXPECT_TRUE(page.offersAnother());
    page.setOtherAccount(true);
    // One press does two things in turn: it makes the copy, then a link for that copy.
    page.makeLink();
    ASSERT_TRUE(test::spinUntil([&] { return !page.linking(); }));
    // The first order came from made(), the second from the press.
    ASSERT_EQ(script->orders.size(), 2u);
    EXPECT_FALSE(script->orders[1].replaces);
    EXPECT_TRUE(script->orders[1].otherAccount);
    ASSERT_TRUE(model->build());
    EXPECT_NE(model->build()->tokenId, first.tokenId) << "the copy is on show";
    EXPECT_TRUE(page.qrShown()) << "the link is the copy's";
    EXPECT_EQ(page.delivery(), "send");
}

TEST_F(InstallPage, AGoneShortcutIsReplacedBeforeItIsShown)
{
    const auto first = made();
    // Its file went.
    std::filesystem::remove_all(*script->artifacts / first.tokenId);
    test::await(model->refresh());
    InstallStepPresenter page;
    EXPECT_EQ(page.delivery(), "gone");
    // Showing the file needs a file, so the press first makes a copy; until that is done the link
    // card takes no press.
    page.reveal();
    EXPECT_TRUE(page.copying());
    EXPECT_FALSE(page.qrEnabled());
    ASSERT_TRUE(test::spinUntil([&] { return !page.copying(); }));
    ASSERT_EQ(script->orders.size(), 2u);
    // The order names the lost Shortcut, so the copy takes its place and is not added beside it.
    EXPECT_EQ(script->orders[1].replaces, first.tokenId);
    EXPECT_FALSE(script->orders[1].otherAccount);
}

TEST_F(InstallPage, ALinkThatComesAfterThePageWentTouchesNothing)
{
    made();
    auto page = std::make_unique<InstallStepPresenter>();
    // Holds the host's answer back, so that the page can be destroyed between the request and its
    // result.
    script->hold.insert("createLink");
    page->makeLink();
    // Waits until the request has reached the host; destroying the page sooner would test a
    // different moment.
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("createLink"); }));
    page.reset();
    script->release("createLink");
    ASSERT_TRUE(test::spinUntil([&] { return script->links.size() == 1; }));
    // Gives the late answer time to reach the place where the page was. Nothing is asserted
    // afterwards: the test is that this does not touch the destroyed presenter.
    test::spinFor(20);
}

TEST_F(InstallPage, TheBatchPickerShowsTheChosenBuild)
{
    const auto a = made();
    const auto b = made();
    InstallStepPresenter page;
    EXPECT_TRUE(page.batchOptions().isEmpty());
    model->setBatch({a});
    EXPECT_TRUE(page.batchOptions().isEmpty()) << "one build: no picker";
    model->setBatch({a, b});
    ASSERT_EQ(page.batchOptions().size(), 2);
    page.chooseBatch(QString::fromStdString(a.tokenId));
    EXPECT_EQ(model->build()->tokenId, a.tokenId);
    // An id that is not in the batch leaves the build on show as it was.
    page.chooseBatch("nothing");
    EXPECT_EQ(model->build()->tokenId, a.tokenId);
}

TEST_F(InstallPage, APhoneLanguageIsStoredAloneAndShownOnceTheModelHasIt)
{
    made();
    InstallStepPresenter page;
    EXPECT_EQ(page.phoneLang(), "en");
    EXPECT_EQ(page.phoneLangOptions().size(), 11);
    page.choosePhoneLang("pt-BR");
    // The page shows the new language only after it was stored and came back through the model, so
    // there is a wait between choice and display.
    ASSERT_TRUE(test::spinUntil([&] { return page.phoneLang() == "pt-BR"; }));
    ASSERT_FALSE(script->patches.empty());
    const SettingsPatch& patch = script->patches.back();
    EXPECT_EQ(patch.phoneLang, "pt-BR");
    // The other settings stay unset in the patch, so storing the phone's language does not write
    // old values over them.
    EXPECT_FALSE(patch.uiLang);
    EXPECT_FALSE(patch.siriLang);
    EXPECT_FALSE(patch.appleSigning);
    EXPECT_TRUE(model->toasts().empty()) << "a stored language tells nothing";

    script->putFails = true;
    page.choosePhoneLang("ja");
    // A failed store leaves the shown language as it is, so the message is the only change to wait
    // for.
    ASSERT_TRUE(test::spinUntil([&] { return !model->toasts().empty(); }));
    EXPECT_EQ(model->toasts().size(), 1u);
    EXPECT_EQ(page.phoneLang(), "pt-BR");
}

TEST_F(InstallPage, TheMacChecklistMakesOneCopyAtATime)
{
    made(false);
    MacInstallPresenter mac;
    ASSERT_EQ(mac.steps().size(), 3);
    // Holding the host keeps the first copy unfinished while the second press comes.
    script->hold.insert("makeShortcut");
    mac.act("makeCopy");
    EXPECT_TRUE(mac.copying());
    mac.act("makeCopy");
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    script->release("makeShortcut");
    ASSERT_TRUE(test::spinUntil([&] { return !mac.copying(); }));
    // One order from made() and one from the first press; a third would mean that the second press
    // got through.
    ASSERT_EQ(script->orders.size(), 2u);
    EXPECT_TRUE(script->orders[1].replaces);
    EXPECT_FALSE(script->orders[1].otherAccount);
}

} // namespace
} // namespace velmora
