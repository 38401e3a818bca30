/*
 * Provides the signing step as a hook that starts a coroutine for each file. The coroutine checks
 * the consent first, then takes one of two ways: the supplied signer on a worker, or the system's
 * tool with repeated attempts. Failures leave it as exceptions.
 */
#include "ui/shortcut_signing.hpp"

#include <utility>

#include "core/async/worker_pool.hpp"
#include "core/shortcut/signer.hpp"
#include "core/store/config_store.hpp"
#include "ui/app_error.hpp"

namespace velmora::ShortcutSigning {

namespace fs = std::filesystem;

namespace {

asio::awaitable<void> signWithConsent(std::shared_ptr<ConfigStore> config, AppEnv::SignFunction signer, LogFn log,
                                      fs::path input, fs::path output)
{
    config->refresh();
    // A choice never made counts as no consent.
    if (!config->settings().appleSigning.value_or(false))
        throw AppError("signing-consent");
    // A supplied signer skips the tool check, the repeated attempts and their log events.
    if (signer) {
        co_await WorkerPool::run<void>([signer, input, output] { signer(input, output); });
        co_return;
    }
    const std::string command(Signer::defaultCommand);
    if (!Signer::available(command))
        throw SignError("the signing tool " + command + " is not installed; make the Shortcut unsigned instead");
    const auto report = [log](int attempt, SignMode mode) {
        if (log)
            log({{"event", "setup"}, {"action", "sign-attempt"}, {"attempt", attempt}, {"mode", text(mode)}});
    };
    // The number of attempts is the length of the backoff table, so changing that table changes
    // how often signing is tried.
    co_await Signer::sign(input.string(), output.string(), static_cast<int>(Signer::backoffMs.size()), command,
                          Signer::runProcess, Signer::sleep, report);
}

} // namespace

ShortcutMaker::SignHook hook(std::shared_ptr<ConfigStore> config, AppEnv::SignFunction signer, LogFn log)
{
    // A plain lambda that starts a coroutine of its own: the coroutine's frame holds copies of
    // everything, whatever becomes of the hook object.
    return [config = std::move(config), signer = std::move(signer), log = std::move(log)](fs::path input,
                                                                                         fs::path output) {
        // The captures are copied so that the hook can be called again; only this call's paths are
        // moved.
        return signWithConsent(config, signer, log, std::move(input), std::move(output));
    };
}

} // namespace velmora::ShortcutSigning
