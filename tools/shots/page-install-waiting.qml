// state: shortcut
import QtQuick

// The install page offering the Shortcut made earlier and not installed yet.
InstallPage {}
