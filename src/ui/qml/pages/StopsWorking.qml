import QtQuick
import QtQuick.Layouts
import Velmora

// The reset confirmation's picture: a phone and a computer, each crossed out.
Item {
    id: root

    implicitWidth: 220
    implicitHeight: devices.implicitHeight + 12
    Accessible.ignored: true

    RowLayout {
        id: devices

        anchors.centerIn: parent
        spacing: 22

        Repeater {
            model: ["iphone", "laptopcomputer"]

            Item {
                id: device

                required property string modelData

                implicitWidth: 56
                implicitHeight: 44

                Symbol {
                    id: glyph

                    anchors.centerIn: parent
                    name: device.modelData
                    size: 34
                    color: Theme.muted
                }

                // The badge on the symbol's bottom trailing corner: a white cross on a red disc
                // (the white shows through the glyph's cut-out cross), on a disc of the
                // card's colour that parts it from the symbol.
                Rectangle {
                    x: glyph.x + glyph.width - width / 2 + 7
                    y: glyph.y + glyph.height - height / 2 + 4
                    width: 16 + 3
                    height: width
                    radius: width / 2
                    color: Theme.popover

                    Rectangle {
                        anchors.centerIn: parent
                        width: 16 - 3
                        height: width
                        radius: width / 2
                        color: "white"
                    }

                    Symbol {
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        size: 16
                        color: Theme.destructive
                    }
                }
            }
        }
    }
}
