/*
 * Runs the making of a Shortcut from request to stored token and checks what signing leaves behind
 * on success, on withdrawn consent and without a tool. A test writes the consent to config.json,
 * loads it into the store, and calls make, which wraps the signer in ShortcutSigning::hook and
 * blocks until the maker is done. Afterwards stored() shows which state the token ended in. The
 * order of consent and load matters, because the store in memory and the file on disk can
 * disagree.
 */
#include <atomic>
#include <memory>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/async/core_loop.hpp"
#include "core/shortcut/signer.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "core/store/token_store.hpp"
#include "support/temp_dir.hpp"
#include "ui/app_error.hpp"
#include "ui/shortcut_file.hpp"
#include "ui/shortcut_signing.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A real configuration and token store, and the maker driven on a loop of the test's own.
struct SigningTest : ::testing::Test {
    // Declared first, so it is destroyed last and the folder outlives the stores that keep their
    // files in it.
    test::TempDir dir;
    asio::io_context loop;
    std::shared_ptr<ConfigStore> config = std::make_shared<ConfigStore>(dir / "config.json");
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>(dir / "tokens.json", dir / "Shortcuts");
    std::vector<LogEvent> logged;
    // Atomic, so the count stays right even when the signer is called off the test's thread.
    std::atomic<int> signerCalls{0};

    // Writes the file behind the store's back: what config holds in memory does not change until
    // load() is called.
    void consent(bool on)
    {
        FileUtil::writeJSON(config->file(), {{"bots", nlohmann::json::object()}, {"settings", {{"appleSigning", on}}}});
    }
    // The returned function captures this fixture, so it must not be called after the test has
    // ended.
    AppEnv::SignFunction copying()
    {
        return [this](const fs::path& in, const fs::path& out) {
            ++signerCalls;
            AppEnv::copyingSigner(in, out);
        };
    }
    // A failure inside the maker comes out of runBlocking as an exception, which the tests below
    // catch by type.
    MadeShortcut make(AppEnv::SignFunction signer)
    {
        ShortcutMaker::Request r;
        r.tokens = tokens;
        Bot ada;
        ada.key = "ada";
        ada.name = "Ada";
        ada.sessionId = "1";
        r.bots = {ada};
        r.profile = Profile::make("Ada", "en-US", "en", std::nullopt, std::nullopt, {});
        r.baseUrl = "http://kitchen-pc.local:8787";
        r.sign = ShortcutSigning::hook(config, std::move(signer), [this](LogEvent e) { logged.push_back(e); });
        return runBlocking(loop, ShortcutMaker::make(std::move(r)));
    }
    std::vector<TokenInfo> stored()
    {
        // Refreshes first, so that the list reflects what the maker did to the tokens.
        tokens->refresh();
        return tokens->list();
    }
};

TEST_F(SigningTest, WithConsentTheDeveloperSignerGivesASignedFile)
{
    consent(true);
    config->load();
    const MadeShortcut made = make(copying());
    EXPECT_TRUE(made.isSigned);
    EXPECT_EQ(made.file.filename(), made.name + ".shortcut");
    EXPECT_TRUE(ShortcutFile::isSigned(made.file));
    // Once signing has succeeded, the unsigned copy is gone from the folder.
    EXPECT_FALSE(fs::exists(made.file.parent_path() / (made.name + ".unsigned.shortcut")));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().state, TokenState::pending);
    EXPECT_EQ(signerCalls, 1);
}

// The store still says yes in memory; config.json, read again in the hook, says no.
TEST_F(SigningTest, ConsentWithdrawnBeforeSigningRevokesTheToken)
{
    consent(true);
    config->load();
    consent(false);
    try {
        make(copying());
        FAIL() << "made without consent";
    } catch (const AppError& e) {
        EXPECT_EQ(e.code(), "signing-consent");
    }
    EXPECT_EQ(signerCalls, 0);
    const auto after = stored();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().state, TokenState::retired);
    // Revoking also removes the token's own folder, which is named after its id.
    EXPECT_FALSE(fs::exists(dir / "Shortcuts" / after.front().id));
}

TEST_F(SigningTest, AMissingSigningToolFailsAtOnceAndSaysSo)
{
    // With no signer passed in, the result depends on the machine, so the test can only run where
    // no tool exists.
    if (Signer::available())
        GTEST_SKIP() << "this machine has a signing tool";
    consent(true);
    config->load();
    try {
        make(nullptr);
        FAIL() << "signed without a tool";
    } catch (const SignError& e) {
        EXPECT_STREQ(e.what(), "the signing tool /usr/bin/shortcuts is not installed; make the Shortcut unsigned instead");
    }
    EXPECT_TRUE(logged.empty()) << "no attempt was made";
    EXPECT_EQ(stored().front().state, TokenState::retired);
}

} // namespace
} // namespace velmora
