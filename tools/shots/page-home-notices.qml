// state: home
import QtQuick

// The home page while the computer is not kept awake, texts are not kept and the hints are not
// done yet: three notices under the tiles.
HomeShot {}
