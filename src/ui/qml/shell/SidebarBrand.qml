import QtQuick
import QtQuick.Layouts
import Velmora

// The sidebar's header: the live product mark in the user's icon style and the product's name.
// Read as one heading, "Velmora".
RowLayout {
    spacing: 9
    Accessible.role: Accessible.Heading
    Accessible.name: "Velmora"

    LiveMark {
        objectName: "brandMark"

        size: 28
        style: IconStyles.resolved(ModelView.prefs.icon, Theme.dark)
    }

    Text {
        // The product's name is never translated.
        text: "Velmora"
        textFormat: Text.PlainText
        font.pixelSize: 17
        font.weight: Font.DemiBold
        font.letterSpacing: -0.2
        color: Theme.foreground
        Accessible.ignored: true
    }
}
