import QtQuick
import QtQuick.Layouts
import Velmora

// The iPhone frame with the phone's pieces on its screen: Shortcut tiles of 44, 24 and 16, the
// switch off and on, labels of one and of more than two lines.
Gallery {
    pageWidth: 156

    RowLayout {
        spacing: 30

        IPhoneFrame {
            ColumnLayout {
                width: parent.width
                y: 34
                spacing: 10

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8

                    ShortcutTile {
                        size: 44
                    }

                    ShortcutTile {
                        size: 24
                    }

                    ShortcutTile {
                        size: 16
                    }
                }

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10

                    PhoneSwitch {
                        on: false
                    }

                    PhoneSwitch {
                        on: true
                    }
                }

                PhoneText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    text: "Velmora"
                    size: 11
                    weight: Font.DemiBold
                }

                PhoneText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    text: ModelView.tr.text("speakWhyNote") + " " + ModelView.tr.text("speakWhyNote")
                    size: 9
                }
            }
        }
    }
}
