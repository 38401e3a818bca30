// state: home-ready
import QtQuick
import Velmora

// The home page in a narrow window: the tiles' values wrap and the privacy note shrinks to the
// lock and its info button.
Gallery {
    pageWidth: 440

    HomePage {}
}
