// state: home-ready
import QtQuick

// The home page in a narrow window: the tiles' values wrap and the privacy note shrinks to the
// lock and its info button.
HomeShot {
    pageWidth: 440
}
