#pragma once

#include <memory>

#include "core/shortcut/shortcut_maker.hpp"
#include "core/store/log.hpp"
#include "ui/app_env.hpp"

namespace velmora {

class ConfigStore;

// The sign hook the app hands the Shortcut maker; it runs on the core thread.
namespace ShortcutSigning {

// Reads the consent from config.json again right before signing, so a consent withdrawn since the
// making began (by the settings page or another process) stops it with AppError "signing-consent"
// and the maker revokes the token. Then signs with `signer` on a worker (developer mode), or with
// the system's signing tool: five attempts, each told to `log` as a "sign-attempt" event. Where
// the tool is not installed, fails at once with a SignError that says so.
ShortcutMaker::SignHook hook(std::shared_ptr<ConfigStore> config, AppEnv::SignFunction signer, LogFn log);

} // namespace ShortcutSigning

} // namespace velmora
