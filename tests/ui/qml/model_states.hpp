#pragma once

#include <QString>
#include <QStringList>

namespace velmora::test {

struct ModelWorld;

// Named states of the scripted host, for Qt Quick tests and screenshots: what the stores, the
// gateway and the activity hold before a model is started on them. Each state builds on an
// earlier one:
//   first-start  nothing: no key, no bot, no Shortcut
//   key-saved    a saved API key the bot service has not judged yet
//   key-ok       the key accepted
//   bots         two bots, "velmora" and "Kitchen"
//   shortcut     a Shortcut made and not yet installed (its file on disk)
//   home         set up: a Shortcut in use and answering, a second one made, recent activity
//   language-changed  the Siri language changed from English to German since both were made
namespace ModelStates {

QStringList names();
// Fills the world's script (and data folder) for the state; false, touching nothing, for an
// unknown name.
bool apply(const QString& name, ModelWorld& world);

} // namespace ModelStates

} // namespace velmora::test
