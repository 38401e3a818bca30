import QtQuick
import Velmora

// The help page: the install block with the guide at its first step, the four facts and the
// stay-in-touch card with nothing typed.
Gallery {
    pageWidth: 620
    // The guide's first scene settles in.
    property int settle: 600

    HelpPage {}
}
