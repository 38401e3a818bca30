import QtQuick
import Velmora

// The app's icon in the guides' pictures: the still mark in the style the user chose for the icon
// (automatic: black in a dark appearance, white in a light one). Set `size`.
MarkDrawing {
    style: IconStyles.resolved(ModelView.prefs.icon, Theme.dark)
}
