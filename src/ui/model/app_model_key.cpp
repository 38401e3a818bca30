/*
 * Stores, removes and restores the API key, and proves it by reading entries with it. Each change
 * is followed by a refresh, and a key saved or restored is then tried by checkKey through a client
 * from client(). removedKey_ holds the last removed key for a single undo, until that undo or the
 * next save clears it.
 */
#include "ui/model/app_model.hpp"

#include <utility>

#include "core/bot/bdk_error.hpp"
#include "core/text/text.hpp"
#include "ui/app_error.hpp"
#include "ui/app_placement.hpp"

// The API key: saving, removing with one undo, proving it, and clients for it.
namespace velmora {

std::string AppModel::cliPath() const
{
    return AppPlacements::toolPath(setup_.program).string();
}

bool AppModel::isPlausibleKey(std::string_view key)
{
    // Accepts 8 to 512 bytes of visible ASCII. A space (0x20) fails the lower bound, and a UTF-8
    // byte such as 0xC3, compared as 195, fails the upper one.
    if (key.size() < 8 || key.size() > 512)
        return false;
    for (const char c : key)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

UiTask<bool> AppModel::saveKey(std::string key)
{
    const std::string trimmed = Text::trim(key);
    const bool saved = co_await run(std::nullopt, [this, trimmed]() -> UiTask<void> {
        // Thrown inside run, so a malformed key is handled like a failed save and never reaches
        // the store.
        if (!isPlausibleKey(trimmed))
            throw AppError("key-invalid");
        co_await backend_->saveKey(trimmed);
        backend_->log({{"event", "setup"}, {"action", "credential-saved"}});
    });
    if (!saved) {
        co_await refresh();
        co_return false;
    }
    // A newly saved key ends the undo, which would otherwise offer the older one.
    setRemovedKey(std::nullopt);
    co_await refresh();
    co_await checkKey(false);
    co_return true;
}

UiTask<void> AppModel::removeKey()
{
    // Read first, because the key cannot be fetched once removed. If reading fails, the removal
    // still goes ahead, only without an undo from this call.
    std::optional<std::string> found;
    try {
        found = co_await backend_->savedKey();
    } catch (...) {
    }
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block.
    std::exception_ptr failure;
    try {
        co_await backend_->removeSavedKey();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        toast(message(failure), Toast::Kind::error);
        co_await refresh();
        co_return;
    }
    backend_->log({{"event", "setup"}, {"action", "credential-removed"}});
    if (found)
        setRemovedKey(std::move(found));
    co_await refresh();
}

UiTask<bool> AppModel::undoRemoveKey()
{
    if (!removedKey_)
        co_return false;
    bool restored = false;
    std::exception_ptr failure;
    try {
        restored = co_await backend_->saveKeyIfAbsent(*removedKey_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        toast(message(failure), Toast::Kind::error);
    else if (restored)
        backend_->log({{"event", "setup"}, {"action", "credential-restored"}});
    // The undo is spent whatever the outcome, including a failure or a key that was not restored.
    setRemovedKey(std::nullopt);
    co_await refresh();
    if (!restored)
        co_return false;
    co_await checkKey(false);
    co_return true;
}

UiTask<void> AppModel::checkKey(bool onlyIfUnchecked)
{
    // The test reads a bot's session, so without a bot there is nothing to try the key on.
    if (snapshot_.bots.empty())
        co_return;
    const BotView first = snapshot_.bots.front();
    std::optional<Bdk> bdk;
    try {
        bdk = co_await client();
    } catch (...) {
        co_return;
    }
    // Three outcomes: true after a successful read, false after an authentication error, and empty
    // after other failures such as a lost connection, which say nothing about the key.
    std::optional<bool> accepted;
    try {
        const auto cursor = co_await backend_->cursor(first.key);
        co_await backend_->readEntries(bdk->client, first.sessionId, cursor ? cursor->cursor : "-1");
        accepted = true;
    } catch (const BdkError& e) {
        if (e.kind() == BdkError::Kind::auth)
            accepted = false;
    } catch (...) {
        // No verdict: a later check can still decide.
    }
    if (accepted) {
        try {
            // The generation comes from the same client() call as the client used, tying the
            // verdict to the credential that was tried.
            co_await backend_->recordVerdict(bdk->generation, *accepted, onlyIfUnchecked);
        } catch (...) {
        }
    }
    co_await refresh();
}

UiTask<void> AppModel::checkKeyIfUnchecked()
{
    if (snapshot_.credential && snapshot_.credential->access == AcceptedState::unchecked)
        co_await checkKey(true);
}

UiTask<AppModel::Bdk> AppModel::client()
{
    const auto credential = co_await backend_->resolveCredential();
    if (!credential)
        throw AppError("no-credentials");
    const auto generation = co_await backend_->observeCredential(credential);
    auto made = co_await backend_->makeClient(credential->key, bdkCallMs);
    co_return Bdk{std::move(made), generation};
}

} // namespace velmora
