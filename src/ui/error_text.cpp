/*
 * Turns a caught exception into one line of interface text. The exception is thrown again inside a
 * try block, and the type of the handler that catches it decides how much of it may be shown: a
 * text looked up by code, a text for its kind, its own sentence after the general "failed" text,
 * or that text alone.
 */
#include "ui/error_text.hpp"

#include <map>
#include <string_view>

#include "core/bot/bdk_error.hpp"
#include "core/bot/bots.hpp"
#include "core/shortcut/profile.hpp"
#include "core/shortcut/shortcut_maker.hpp"
#include "core/shortcut/signer.hpp"
#include "core/store/store_error.hpp"
#include "core/store/token_record.hpp"
#include "ui/app_error.hpp"
#include "ui/l10n.hpp"

namespace velmora::ErrorText {

namespace {

// The codes with string keys of their own.
const std::map<std::string, std::string_view, std::less<>>& ownKeys()
{
    static const std::map<std::string, std::string_view, std::less<>> keys{
        {"key-invalid", "keyInvalid"}, {"not-found", "errNotFound"},      {"taken", "errTaken"},
        {"name", "errName"},           {"session", "errSession"},         {"gateway-url", "errGatewayUrl"},
        {"entry-none", "entryNone"},
    };
    return keys;
}

// Our own English sentence after the "failed" text.
std::string failedBecause(const Tr& tr, const char* why)
{
    return tr["failed"] + ": " + L10n::shown(why);
}

// Falls back to the general text when the lookup has none for the code.
std::string orFailed(const Tr& tr, const std::optional<std::string>& text)
{
    return text ? *text : tr["failed"];
}

} // namespace

std::string message(const Tr& tr, const std::exception_ptr& error)
{
    try {
        // The pointer must not be null; std::rethrow_exception requires an exception to throw.
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        // Own keys win over the general error table: the code "taken" gives the text of "errTaken"
        // and never reaches tr.errors.
        if (const auto own = ownKeys().find(e.code()); own != ownKeys().end())
            return tr[own->second];
        return orFailed(tr, tr.errors(e.code()));
    } catch (const BdkError& e) {
        // Only the kind is read, never e.what(), which keeps the service's wording out of the
        // interface.
        switch (e.kind()) {
        case BdkError::Kind::auth:
            return orFailed(tr, tr.errors("auth"));
        case BdkError::Kind::upstream:
        case BdkError::Kind::network:
            return orFailed(tr, tr.errors("upstream"));
        case BdkError::Kind::request:
            return tr["errNotFound"];
        }
    } catch (const StoreError& e) {
        return failedBecause(tr, e.what());
    } catch (const TokenError& e) {
        return failedBecause(tr, e.what());
    } catch (const BotSetupError& e) {
        return failedBecause(tr, e.what());
    } catch (const SignError& e) {
        return failedBecause(tr, e.what());
    } catch (const ShortcutMaker::MakeError& e) {
        return failedBecause(tr, e.what());
    } catch (const Profile::ProfileError& e) {
        return failedBecause(tr, e.what());
    } catch (...) {
    }
    // Reached by types without a handler above and by a BdkError whose kind matches no case.
    return tr["failed"];
}

} // namespace velmora::ErrorText
