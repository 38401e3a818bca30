#pragma once

#include "ui/dev_seed.hpp"
#include "ui/model/ui_task.hpp"

namespace velmora {

class AppModel;

namespace DevSeed {

// Fills a developer run's data folder up to `level` through the model's own actions, so what it
// leaves is real state: a key, bots, a signed Shortcut, an old activity record and four questions
// asked of the running gateway, an entry Shortcut, a Shortcut in Simplified Chinese and a revoked
// one. Outside developer mode it does nothing. Never fails: the actions show their own notices,
// and a missing precondition (no bot, no Shortcut, no token, no gateway) ends it quietly.
UiTask<void> run(AppModel& model, Level level);

} // namespace DevSeed

} // namespace velmora
