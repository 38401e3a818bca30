/*
 * Checks the single line of interface text that ErrorText::message makes from an exception of any
 * type. Each error is packed into an exception_ptr, handed over with a set of texts, and compared
 * with the line a user would see. Mixed French and English tables show which lookup supplied a
 * line, and empty tables expose the key behind it. The last test covers AppError alone, as a value
 * with a code and a detail.
 */
#include "ui/error_text.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bot/bdk_error.hpp"
#include "core/bot/bots.hpp"
#include "core/housekeeping/reset.hpp"
#include "core/housekeeping/ts_import.hpp"
#include "core/shortcut/profile.hpp"
#include "core/shortcut/shortcut_maker.hpp"
#include "core/shortcut/signer.hpp"
#include "core/store/file_util.hpp"
#include "core/store/store_error.hpp"
#include "core/store/token_record.hpp"
#include "ui/app_error.hpp"

using namespace velmora;

namespace {

// French texts for a few keys, English for the rest; keys no table has show themselves.
Tr strings()
{
    Tr tr{Lang::fr, {}, {}};
    // The key "failed" stands in both tables, so "Échec" in a result proves that the main table
    // wins over the fallback.
    tr.table = {{"failed", "Échec"}, {"errNotFound", "Introuvable"}, {"errors.forbidden", "Interdit"}};
    tr.fallback = {{"failed", "Failed"},         {"keyInvalid", "Invalid key"}, {"errTaken", "Taken"},
                   {"errName", "Bad name"},      {"errSession", "Bad session"}, {"errGatewayUrl", "Bad URL"},
                   {"entryNone", "No bots"},     {"errors.auth", "Key refused"}, {"errors.upstream", "Service down"},
                   {"errors.signing-consent", "Consent needed"}};
    return tr;
}

// The error is stored under its static type E, so pass the concrete class; a base class here would
// slice it and test another case.
template <class E>
std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

TEST(ErrorText, EachErrorHasItsLine)
{
    const Tr tr = strings();
    // Three treatments meet here: a code or kind picks a fixed text, some types add their own
    // message after "Échec: ", and the rest show "Échec" alone. BdkError messages are dropped, so
    // the key-like text in the 401 case must not reach the line. The int 42 shows that values
    // outside std::exception are handled too.
    const std::vector<std::pair<std::exception_ptr, std::string>> cases{
        {error(AppError("key-invalid")), "Invalid key"},
        {error(AppError("not-found", "Kitchen")), "Introuvable"},
        {error(AppError("taken")), "Taken"},
        {error(AppError("name")), "Bad name"},
        {error(AppError("session")), "Bad session"},
        {error(AppError("gateway-url")), "Bad URL"},
        {error(AppError("entry-none")), "No bots"},
        {error(AppError("forbidden")), "Interdit"},
        {error(AppError("signing-consent")), "Consent needed"},
        {error(AppError("no-such-code")), "Échec"},
        {error(AppError("Taken")), "Échec"},  // codes are case-sensitive
        {error(BdkError("GET /v0/x: 401 sk-secret-key", BdkError::Kind::auth, 401)), "Key refused"},
        {error(BdkError("boom", BdkError::Kind::upstream, 503)), "Service down"},
        {error(BdkError("timed out", BdkError::Kind::network)), "Service down"},
        {error(BdkError("bad", BdkError::Kind::request, 404)), "Introuvable"},
        {error(StoreError("session id must be numeric")), "Échec: session id must be numeric"},
        {error(TokenError("no artifacts dir")), "Échec: no artifacts dir"},
        // The service's name is held together as everywhere in the interface.
        {error(BotSetupError("Vare Zid returned an unexpected bot id")),
         "Échec: Vare\u00A0Zid returned an unexpected bot id"},
        {error(SignError("signing failed after 5 attempts")), "Échec: signing failed after 5 attempts"},
        {error(ShortcutMaker::MakeError("a bot is listed twice")), "Échec: a bot is listed twice"},
        {error(Profile::ProfileError("Shortcut name must be 1-60 characters")),
         "Échec: Shortcut name must be 1-60 characters"},
        // Errors that may name a path or come from elsewhere show nothing of their own.
        {error(FileUtil::FileError("/home/u/.local/share/Velmora/api-key is not valid JSON")), "Échec"},
        {error(TSImport::ImportError("something is listening on port 8787", true)), "Échec"},
        {error(Reset::ResetError("Velmora is running for /x; quit it first", true)), "Échec"},
        {error(std::runtime_error("anything")), "Échec"},
        {std::make_exception_ptr(42), "Échec"},
    };
    for (const auto& [e, text] : cases)
        EXPECT_EQ(ErrorText::message(tr, e), text);
}

TEST(ErrorText, WithoutTablesTheKeysShow)
{
    const Tr bare{Lang::en, {}, {}};
    EXPECT_EQ(ErrorText::message(bare, error(AppError("taken"))), "errTaken");
    // Unlike "errTaken" above, a missing "errors." text does not show its key: the generic
    // "failed" takes its place.
    EXPECT_EQ(ErrorText::message(bare, error(AppError("forbidden"))), "failed");
    EXPECT_EQ(ErrorText::message(bare, error(BdkError("x", BdkError::Kind::auth))), "failed");
    EXPECT_EQ(ErrorText::message(bare, error(StoreError("s"))), "failed: s");
}

TEST(AppErrorValue, DescribesItselfByItsCode)
{
    const AppError e("taken", "Kitchen");
    EXPECT_EQ(e.description(), "taken");
    EXPECT_STREQ(e.what(), "taken");
    EXPECT_EQ(e, AppError("taken", "Kitchen"));
    // Equality includes the detail, although description() and what() give only the code.
    EXPECT_FALSE(e == AppError("taken"));
}

} // namespace
