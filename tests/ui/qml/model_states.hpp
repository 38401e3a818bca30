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
// and beside that line:
//   key-rejected      (on key-saved) the key refused by the bot service, the service's own login usable
//   key-login         (on first-start) no saved key: the service's own login's key, accepted
//   bots-loose        (on bots) "Kitchen" without the strict echo check
//   legacy            (on first-start) an earlier version's folder: a key, two bots, four tokens
//   moved-elsewhere   (on legacy) the program runs from outside the applications folders
//   translocated      (on first-start) the program runs translocated
//   no-signer         (on bots) no signing tool here: a Shortcut made unsigned, not yet installed
//   home-ready        (on home) nothing to warn of (kept awake, texts kept, hints done), and
//                     requests of every kind: a long answer, a cut question, markup as typed
//   home-usage        (on home-ready) the usage question not answered yet
//   home-failed       (on home-ready) the gateway could not start
//   home-empty        (on home-ready) nothing asked yet
//   shortcuts-all     (on home) more Shortcuts: an entry one (two bots and a removed one), a
//                     conversation one built for an earlier address, a lab one for German, a retired
//                     one; a third bot "Kitchen" beside the first
//   update            (on home) the release check finds a newer version on the maker's site
//   login-pending     (on first-start) start at login waits for approval; the last change of it failed
namespace ModelStates {

QStringList names();
// Fills the world's script (and data folder) for the state; false, touching nothing, for an
// unknown name.
bool apply(const QString& name, ModelWorld& world);

} // namespace ModelStates

} // namespace velmora::test
