/*
 * Checks how the app model makes Shortcuts: the checks on the input, the preview, signed and
 * unsigned makes, batches of replacements and finding a made file again. A scripted host stands
 * behind the model. A test fills the script, refreshes the model so that its snapshot takes the
 * values over, runs a task, then looks at the orders, log entries, toasts and preferences left
 * behind. Where timing matters, the script holds a named call until the test releases it, so that
 * something can change in the middle of a make.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shortcut/signer.hpp"
#include "core/store/file_util.hpp"
#include "ui/app_error.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using test::bot;
using test::token;
namespace fs = std::filesystem;

namespace {

// The model over the scripted host with two bots and a folder for the made files.
struct Making : test::ModelFixture {
    // Uses the model a test has already made, so that its preferences can be set before the
    // refresh. Credential, bots and folder are overwritten here, while settings and tokens in the
    // script are kept, so tests set those before calling.
    AppModel& ready()
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->bots = {bot("kitchen", "11"), bot("hall", "12")};
        script->artifacts = dir / "data" / "Shortcuts";
        auto& m = model ? *model : make();
        test::await(m.refresh());
        return m;
    }
    static ShortcutInput ask(std::string key)
    {
        ShortcutInput input;
        input.bot = std::move(key);
        return input;
    }
    // The code of the app error that profile() throws, "" when it succeeds.
    std::string refusal(ShortcutInput input)
    {
        // Only an AppError becomes a code; another exception ends the test as a failure. The model
        // must exist, so ready() comes first.
        try {
            test::await(model->profile(std::move(input)));
            return "";
        } catch (const AppError& e) {
            return e.code();
        }
    }
    std::string lastToast() const
    {
        return model->toasts().empty() ? std::string() : model->toasts().back().text.toStdString();
    }
    // Without an outcome each entry of the action counts. With one, an entry that has no outcome
    // field doesn't.
    std::size_t logged(std::string_view action, std::optional<std::string> outcome = std::nullopt) const
    {
        std::size_t n = 0;
        for (const auto& e : script->logged) {
            const auto a = e.find("action");
            const auto o = e.find("outcome");
            if (a != e.end() && a->second == LogField(action) &&
                (!outcome || (o != e.end() && o->second == LogField(*outcome))))
                ++n;
        }
        return n;
    }
};

TEST(ShortcutInputPhrase, WhiteSpaceRunsBecomeOneSpace)
{
    // Line breaks of each kind count as white space, the Unicode line separator U+2028 too. Text
    // with nothing else in it gives no phrase rather than an empty one.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"  Ask\t\n  the\r\nHouse  ", "Ask the House"},
        {"Küche\u2028Licht", "Küche Licht"},
        {" \t\r\n ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [typed, phrase] : cases)
        EXPECT_EQ(ShortcutInput::phrase(typed), phrase) << typed;
}

TEST_F(Making, ProfileRefusesUnknownBotsEmptyEntriesAndUnusableAddresses)
{
    ready();
    ShortcutInput emptyEntry;
    emptyEntry.entry = true;
    // One known and one unknown bot: a single unknown key must refuse the whole list.
    ShortcutInput secondUnknown = emptyEntry;
    secondUnknown.bots = {"kitchen", "nope"};
    const auto at = [](std::string url) {
        auto input = ask("kitchen");
        input.url = std::move(url);
        return input;
    };
    // The scheme must be http or https in lower case and a host must follow it. A plain IP address
    // without a port will do.
    const std::pair<ShortcutInput, std::string> cases[] = {
        {emptyEntry, "entry-none"},
        {secondUnknown, "not-found"},
        {ask("nope"), "not-found"},
        {at("HTTP://kitchen-pc.local:8787"), "gateway-url"},
        {at("ftp://kitchen-pc.local"), "gateway-url"},
        {at("http://"), "gateway-url"},
        {at("kitchen-pc.local:8787"), "gateway-url"},
        {at("https://10.0.0.5"), ""},
    };
    for (const auto& [input, code] : cases)
        EXPECT_EQ(refusal(input), code) << (input.url ? *input.url : input.bot);
}

TEST_F(Making, ProfileTakesTheAddressAndLanguageAsGivenOrDefaulted)
{
    // Set before ready(), because the model sees the setting only through the refresh.
    script->settings.siriLang = "de-DE";
    auto& m = ready();

    auto blank = ask("kitchen");
    // White space alone counts as no address, so the default applies instead of the gateway-url
    // refusal.
    blank.url = " \t ";
    blank.siriLang = "xx-YY"; // no Siri locale: the setting applies
    const auto plan = test::await(m.profile(blank));
    EXPECT_EQ(plan.baseUrl, "http://kitchen-pc.local:8787");
    EXPECT_EQ(plan.host, "kitchen-pc.local:8787");
    EXPECT_EQ(plan.profile.siriLang, "de-DE");
    ASSERT_EQ(plan.bots.size(), 1u);
    EXPECT_EQ(plan.bots[0].key, "kitchen");

    auto typed = ask("kitchen");
    typed.url = "  http://10.0.0.5\t";
    typed.siriLang = "fr-FR";
    const auto other = test::await(m.profile(typed));
    EXPECT_EQ(other.baseUrl, "http://10.0.0.5");
    // The host is the address without its scheme; it keeps a port, as above, but none is added
    // where none was typed.
    EXPECT_EQ(other.host, "10.0.0.5");
    EXPECT_EQ(other.profile.siriLang, "fr-FR");
}

// Another account's Shortcut meets no phrases in use; this account's does.
TEST_F(Making, PhrasesInUseComeOnlyFromThisAccount)
{
    // The phrase belongs to a token of the other bot, so the clash is found across bots and not
    // just for the one being made.
    auto inUse = token("aaaaaaaaaaa1", "hall", TokenState::active);
    inUse.label = "Kitchen Helper";
    script->tokens = {inUse};
    auto& m = ready();
    auto input = ask("kitchen");
    input.name = "Kitchen Helper";
    const auto inUseShown = [&](const ShortcutInput& i) -> std::optional<PhraseProblemView> {
        for (const auto& p : test::await(m.preview(i)).problems)
            if (p.code == "in-use")
                return p;
        return std::nullopt;
    };
    const auto shown = inUseShown(input);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->blocking);
    EXPECT_EQ(shown->text, m.tr()["problems.in-use"]);
    // Nothing but this flag differs from the preview above, so it alone makes the problem go away.
    input.otherAccount = true;
    EXPECT_FALSE(inUseShown(input));
}

TEST_F(Making, PreviewShowsTheSafeNameAndTheProblemTexts)
{
    auto& m = ready();
    auto input = ask("kitchen");
    // The colon can't stay in the name and becomes an underscore, and the spoken phrase is built
    // from that changed name. The problem is still reported and still blocks.
    input.name = "Ask: Kitchen";
    const ShortcutPreview p = test::await(m.preview(input));
    EXPECT_EQ(p.name, "Ask_ Kitchen");
    EXPECT_EQ(p.say, Langs::heySiri("en-US", "Ask_ Kitchen"));
    ASSERT_EQ(p.exchange.size(), 2u);
    EXPECT_TRUE(p.exchange[0].user);
    EXPECT_EQ(p.exchange[0].text, p.say);
    EXPECT_EQ(p.exchange[1].text, p.prompt);
    EXPECT_TRUE(p.numberOnly.empty());
    const auto unsafe = std::find_if(p.problems.begin(), p.problems.end(),
                                     [](const PhraseProblemView& v) { return v.code == "unsafe-chars"; });
    ASSERT_NE(unsafe, p.problems.end());
    EXPECT_EQ(unsafe->text, m.tr()["problems.unsafe-chars"]);
    EXPECT_TRUE(p.blocking());

    ShortcutInput entry;
    entry.entry = true;
    entry.bots = {"kitchen", "hall"};
    const ShortcutPreview e = test::await(m.preview(entry));
    // For one bot the exchange is a single phrase and its answer; an entry over several bots needs
    // more turns.
    EXPECT_GT(e.exchange.size(), 2u);
}

TEST_F(Making, AnUnsignedShortcutIsKeptAsBuildAndItsHostNoted)
{
    auto& m = ready();
    // A batch left from before, there to show that a single make empties it.
    m.setBatch({ShortcutBuild{.tokenId = "x"}});
    const auto made = test::await(m.makeShortcut(ask("kitchen"), false));
    ASSERT_TRUE(made) << lastToast();
    EXPECT_FALSE(made->isSigned);
    EXPECT_EQ(made->host, "kitchen-pc.local:8787");
    EXPECT_EQ(made->steps.size(), 5u);
    EXPECT_EQ(made->endWord, std::nullopt);
    EXPECT_EQ(m.build(), made);
    EXPECT_TRUE(m.batch().empty());
    const BuiltFile& file = m.builds().at(made->tokenId);
    EXPECT_EQ(file.baseUrl, "http://kitchen-pc.local:8787");
    EXPECT_EQ(file.file.filename(), made->name + ".unsigned.shortcut");
    EXPECT_EQ(m.prefs().builtFor.at(made->tokenId), "kitchen-pc.local:8787");
    // The preference changes in memory at once and is written later, so the test waits for the
    // write before it reads the file again.
    test::await(m.prefsWritten());
    EXPECT_EQ(AppPrefs::load(m.home()).builtFor.at(made->tokenId), "kitchen-pc.local:8787");
    EXPECT_EQ(logged("shortcut-build", "ok"), 1u);
    EXPECT_EQ(script->logged.back().at("signed"), LogField(false));
    ASSERT_EQ(script->orders.size(), 1u);
    EXPECT_FALSE(script->orders[0].sign);
    EXPECT_EQ(script->orders[0].kind, ShortcutKind::ask);

    // A typed address: the build knows it, the preferences do not.
    auto typed = ask("kitchen");
    typed.url = "http://10.0.0.5:9000";
    // Only a conversation has an end word, so this build has one where the first had none.
    typed.conversation = true;
    const auto other = test::await(m.makeShortcut(typed, false));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->host, "10.0.0.5:9000");
    EXPECT_TRUE(other->endWord);
    EXPECT_EQ(m.builds().at(other->tokenId).baseUrl, "http://10.0.0.5:9000");
    EXPECT_EQ(m.prefs().builtFor.count(other->tokenId), 0u);
    EXPECT_EQ(script->orders[1].kind, ShortcutKind::conversation);
}

TEST_F(Making, SigningWithoutConsentIssuesNothing)
{
    auto& m = ready();
    // Signing is asked for but no consent was given. The refusal comes before the host gets an
    // order, so no token is issued and no build is logged.
    const auto made = test::await(m.makeShortcut(ask("kitchen"), true));
    EXPECT_FALSE(made);
    EXPECT_TRUE(script->orders.empty());
    EXPECT_EQ(lastToast(), m.tr()["errors.signing-consent"]);
    EXPECT_EQ(logged("shortcut-build"), 0u);
}

// Linux has no signing tool unless one is configured: a signed make would only fail, so the
// Shortcut is made unsigned, whatever consent was given.
TEST_F(Making, WithoutASigningToolShortcutsAreMadeUnsigned)
{
    // The rest holds only where no signing tool is found on the machine itself.
    if (Signer::available())
        GTEST_SKIP() << "this machine has a signing tool";
    script->settings.appleSigning = true;
    script->credential = Credential{"sk-test", CredentialSource::saved};
    script->bots = {bot("kitchen", "11")};
    script->artifacts = dir / "data" / "Shortcuts";
    auto e = env();
    // Takes the configured signer out of the environment; the plain make() at the end has it
    // again.
    e.sign = {};
    auto& m = make(e);
    EXPECT_FALSE(m.canSign());
    test::await(m.refresh());
    const auto made = test::await(m.makeShortcut(ask("kitchen"), true));
    ASSERT_TRUE(made) << lastToast();
    EXPECT_FALSE(made->isSigned);
    ASSERT_EQ(script->orders.size(), 1u);
    EXPECT_FALSE(script->orders[0].sign);
    // The order must carry no signer either, though consent was given and signing was asked for.
    EXPECT_FALSE(script->orders[0].signer);

    model.reset();
    EXPECT_TRUE(make().canSign()) << "a configured signer signs";
}

// The consent is taken back after the making began: the maker's hook refuses and the token goes.
TEST_F(Making, ConsentWithdrawnWhileMakingFailsTheMake)
{
    script->settings.appleSigning = true;
    script->tokens = {token("aaaaaaaaaaa9", "hall", TokenState::active)};
    auto& m = ready();
    // An earlier build is put in place to show that a failed make doesn't replace it.
    const ShortcutBuild before{.tokenId = "aaaaaaaaaaa9"};
    m.setBuild(before);
    script->hold.insert("makeShortcut");
    auto task = m.makeShortcut(ask("kitchen"), true);
    // Waits until the make has reached the host. The consent check at the start has passed by
    // then, so only the later check can notice the withdrawal.
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    script->settings.appleSigning = false;
    script->release("makeShortcut");
    EXPECT_FALSE(test::await(std::move(task)));
    ASSERT_EQ(script->tokens.size(), 2u);
    // The first token was there before; the second was issued for this make and must not stay
    // usable once it has failed.
    EXPECT_EQ(script->tokens[1].state, TokenState::retired);
    EXPECT_EQ(logged("shortcut-build", "error"), 1u);
    EXPECT_EQ(lastToast(), m.tr()["errors.signing-consent"]);
    EXPECT_EQ(m.build(), before);
    EXPECT_TRUE(m.builds().empty());
}

TEST_F(Making, ConsentAlreadyGivenIsNotWrittenAgain)
{
    script->settings.appleSigning = true;
    auto& m = ready();
    EXPECT_TRUE(test::await(m.giveSigningConsent()));
    // With consent in the snapshot the answer is yes at once, with no settings written and no log
    // entry.
    EXPECT_EQ(logged("signing-consent"), 0u);
    EXPECT_EQ(script->count("putSettings"), 0u);

    script->settings.appleSigning = false;
    // The model judges by its snapshot, so without this refresh it would still see the old
    // consent.
    test::await(m.refresh());
    EXPECT_TRUE(test::await(m.giveSigningConsent()));
    EXPECT_EQ(logged("signing-consent"), 1u);
    EXPECT_TRUE(m.snapshot().appleSigning);
}

// Two Shortcuts made for German; the Siri language is English now, and changes again while the
// first replacement is being made.
TEST_F(Making, ABatchOfReplacementsStopsWhenTheSiriLanguageChanges)
{
    auto a = token("aaaaaaaaaaa1", "kitchen", TokenState::active);
    auto b = token("aaaaaaaaaaa2", "hall", TokenState::active);
    a.siriLang = b.siriLang = "de-DE";
    a.mode = b.mode = ShortcutMode::single;
    script->tokens = {a, b};
    script->settings.siriLang = "en-US";
    auto& m = make();
    auto prefs = m.prefs();
    // The language the Shortcuts were made for. Together with the new setting it makes both tokens
    // candidates for replacement, which the ASSERT below confirms.
    prefs.siriLangBefore = "de-DE";
    m.setPrefs(prefs);
    ready();
    ASSERT_EQ(Flow::languageSuggestion(m.snapshot()).size(), 2u);

    script->hold.insert("makeShortcut");
    // No list of ids means the tokens suggested for the language change, here both.
    auto batch = m.makeReplacements(std::nullopt, false);
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    EXPECT_TRUE(m.replacing());
    EXPECT_TRUE(test::await(m.makeReplacements(std::nullopt, false)).empty()) << "a second batch waits for none";
    // Changed while the first make is held, so that make still finishes. The language is checked
    // again before the second, which is not started: one order for two candidates.
    script->settings.siriLang = "fr-FR";
    script->release("makeShortcut");
    const auto made = test::await(std::move(batch));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(script->orders.size(), 1u);
    EXPECT_EQ(script->orders[0].replaces, std::nullopt) << "the old Shortcut stays as it is";
    // The result of a batch stands in both places: the whole list as the batch, and a made
    // Shortcut as the current build.
    EXPECT_EQ(m.batch(), made);
    EXPECT_EQ(m.build(), made.front());
    EXPECT_FALSE(m.replacing());
}

// Two batches asked for together: the one that waited for its consent gives way to the other.
TEST_F(Making, ABatchWaitingForConsentDoesNotRunBesideAnother)
{
    auto a = token("aaaaaaaaaaa1", "kitchen", TokenState::active);
    a.siriLang = "de-DE";
    script->tokens = {a};
    auto& m = make();
    auto prefs = m.prefs();
    prefs.siriLangBefore = "de-DE";
    m.setPrefs(prefs);
    ready();
    // The first batch asks for signing, so it has to write the consent first and is held there,
    // before any making.
    script->hold.insert("putSettings");
    auto first = m.makeReplacements(std::nullopt, true);
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("putSettings"); }));
    EXPECT_FALSE(m.replacing()) << "set only once the consent is in";
    script->hold.insert("makeShortcut");
    // Unsigned, so it needs no consent and overtakes the first batch.
    auto second = m.makeReplacements(std::nullopt, false);
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    script->release("putSettings");
    // With its consent in, the first batch finds another one running and returns empty. It must
    // not clear the replacing flag, which belongs to the second.
    EXPECT_TRUE(test::await(std::move(first)).empty());
    EXPECT_TRUE(m.replacing());
    script->release("makeShortcut");
    EXPECT_EQ(test::await(std::move(second)).size(), 1u);
    EXPECT_EQ(script->orders.size(), 1u);
    EXPECT_FALSE(m.replacing());
}

TEST_F(Making, ABatchWhoseMakingsAllFailLeavesTheBuild)
{
    auto a = token("aaaaaaaaaaa1", "kitchen", TokenState::active);
    a.siriLang = "de-DE";
    script->tokens = {a};
    // The text the host fails with; it comes back in the toast after the general failure text.
    script->makeFails = "a Shortcut needs at least one bot";
    auto& m = make();
    auto prefs = m.prefs();
    prefs.siriLangBefore = "de-DE";
    m.setPrefs(prefs);
    ready();
    const ShortcutBuild before{.tokenId = "aaaaaaaaaaa1"};
    m.setBuild(before);
    // Names the token itself instead of leaving the choice to the suggestion. Each make in the
    // batch fails, so the result is empty and build and batch stay as they were.
    EXPECT_TRUE(test::await(m.makeReplacements(std::vector<std::string>{"aaaaaaaaaaa1"}, false)).empty());
    EXPECT_EQ(m.build(), before);
    EXPECT_TRUE(m.batch().empty());
    EXPECT_FALSE(m.replacing());
    EXPECT_EQ(lastToast(), m.tr()["failed"] + ": a Shortcut needs at least one bot");
}

TEST_F(Making, TokenBotsAreSavedOnlyWhenAllAreKnown)
{
    auto& m = ready();
    EXPECT_FALSE(test::await(m.setTokenBots("aaaaaaaaaaa1", {})));
    EXPECT_EQ(lastToast(), m.tr()["entryNone"]);
    // One known and one unknown key: the list is refused as a whole, with nothing saved or logged.
    // The empty list above gets a message of its own.
    EXPECT_FALSE(test::await(m.setTokenBots("aaaaaaaaaaa1", {"kitchen", "nope"})));
    EXPECT_EQ(lastToast(), m.tr()["errNotFound"]);
    EXPECT_TRUE(script->tokenBots.empty());
    EXPECT_EQ(logged("token-bots"), 0u);

    EXPECT_TRUE(test::await(m.setTokenBots("aaaaaaaaaaa1", {"hall", "kitchen"})));
    EXPECT_EQ(lastToast(), m.tr()["saved"]);
    ASSERT_EQ(script->tokenBots.size(), 1u);
    // The bots are saved in the order given, not in the order the host lists them.
    EXPECT_EQ(script->tokenBots[0].second[0].key, "hall");
    EXPECT_EQ(logged("token-bots"), 1u);
}

// This run's builds first; else a pending, never-used token's folder, signed file first.
TEST_F(Making, BuiltFileLooksInThisRunThenOnDisk)
{
    auto earlier = token("bbbbbbbbbbb1", "kitchen");
    auto used = token("bbbbbbbbbbb2", "kitchen");
    used.usedAt = 5;
    auto active = token("bbbbbbbbbbb3", "kitchen", TokenState::active);
    script->tokens = {earlier, used, active};
    // All three tokens get the same two files, so a refusal below comes from the token's state and
    // not from a missing file.
    for (const auto& t : script->tokens) {
        const auto folder = dir / "data" / "Shortcuts" / t.id;
        fs::create_directories(folder);
        FileUtil::writePrivateFile(folder / "Ask.unsigned.shortcut", "<plist/>");
        FileUtil::writePrivateFile(folder / "Ask.shortcut", "AEA1 signed");
    }
    auto& m = ready();
    const auto code = [&](std::string id) {
        try {
            test::await(m.builtFile(std::move(id)));
            return std::string();
        } catch (const AppError& e) {
            return e.code();
        }
    };

    const BuiltFile found = test::await(m.builtFile("bbbbbbbbbbb1"));
    EXPECT_EQ(found.file, dir / "data" / "Shortcuts" / "bbbbbbbbbbb1" / "Ask.shortcut");
    // The name is the file's name without its extension.
    EXPECT_EQ(found.name, "Ask");
    EXPECT_TRUE(found.isSigned);
    EXPECT_EQ(found.baseUrl, "http://kitchen-pc.local:8787");
    auto prefs = m.prefs();
    prefs.builtFor["bbbbbbbbbbb1"] = "old-pc.local:8787";
    m.setPrefs(prefs);
    EXPECT_EQ(test::await(m.builtFile("bbbbbbbbbbb1")).baseUrl, "http://old-pc.local:8787");

    EXPECT_EQ(code("bbbbbbbbbbb2"), "gone") << "used";
    EXPECT_EQ(code("bbbbbbbbbbb3"), "gone") << "active";
    EXPECT_EQ(code("cccccccccccc"), "gone") << "unknown";

    // Made in this run: its own record, and gone with its file, whatever else the folder holds.
    const auto made = test::await(m.makeShortcut(ask("kitchen"), false));
    ASSERT_TRUE(made);
    const BuiltFile mine = test::await(m.builtFile(made->tokenId));
    EXPECT_EQ(mine.file, m.builds().at(made->tokenId).file);
    EXPECT_FALSE(mine.isSigned);
    // Puts a signed file beside the build, which the search on disk would prefer. With its own
    // file removed, a build of this run must report gone instead of handing out that other file.
    FileUtil::writePrivateFile(mine.file.parent_path() / "Other.shortcut", "AEA1 signed");
    fs::remove(mine.file);
    EXPECT_EQ(code(made->tokenId), "gone");
}

} // namespace
