// state: bots
import QtQuick

// The home page while setup is unfinished (no Shortcut made): the line that leads to the next
// step, the tiles' fixes and the empty list.
HomeShot {}
