import QtQuick
import QtQuick.Layouts
import Velmora

// Disclosures closed and open.
Gallery {
    Caption {
        text: "Disclosure, closed"
    }

    Disclosure {
        Layout.preferredWidth: 360
        title: ModelView.tr.text("advanced")
        open: false

        Text {
            text: "Hidden content"
            textFormat: Text.PlainText
            color: Theme.foreground
        }
    }

    Caption {
        text: "Disclosure, open"
    }

    Disclosure {
        Layout.preferredWidth: 360
        title: ModelView.tr.text("advanced")
        open: true

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 64
            radius: 12
            color: Theme.card

            Text {
                anchors.centerIn: parent
                text: "The caller's content"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.foreground
            }
        }
    }
}
