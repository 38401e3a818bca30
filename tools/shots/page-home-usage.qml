// state: home-usage
import QtQuick
import Velmora

// The home page asking whether usage may be counted.
Gallery {
    pageWidth: 720

    HomePage {}
}
