pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// A row of segments of which one is chosen, as wide as its titles. The value is the caller's: a
// click on another segment only asks, with picked(), and the chosen segment moves once the caller
// passes the new `value`.
Rectangle {
    id: root

    // The segments in order, each {value, label}: `value` is what is stored, `label` shown.
    required property var options
    // The chosen segment's value, owned by the caller.
    required property string value
    // Names the picker for accessibility; not drawn.
    property string label: ""

    // The user clicked the segment of `value`.
    signal picked(string value)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 26
    radius: 7
    color: Theme.fill
    Accessible.role: Accessible.PageTabList
    Accessible.name: root.label

    RowLayout {
        id: segments

        anchors.fill: parent
        anchors.margins: 2
        spacing: 0

        Repeater {
            model: root.options

            T.AbstractButton {
                id: segment

                required property var modelData
                required property int index
                readonly property bool chosen: segment.modelData.value === root.value

                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: implicitWidth
                implicitWidth: caption.implicitWidth + 24
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData.label
                Accessible.checkable: true
                Accessible.checked: segment.chosen
                Accessible.onPressAction: segment.clicked()
                onClicked: {
                    if (!segment.chosen)
                        root.picked(segment.modelData.value);
                }

                background: Rectangle {
                    radius: 5
                    color: segment.chosen ? Theme.control : segment.down ? Theme.active : segment.hovered ? Theme.hover : "transparent"
                    border.width: segment.visualFocus ? 2 : segment.chosen ? 1 : 0
                    border.color: segment.visualFocus ? Theme.focusRing : Theme.controlBorder
                }

                contentItem: Text {
                    id: caption

                    text: segment.modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: segment.chosen ? Font.Medium : Font.Normal
                    color: Theme.foreground
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }

                // A hairline between two segments neither of which is chosen.
                Rectangle {
                    x: -0.5
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: parent.height - 10
                    color: Theme.border
                    visible: segment.index > 0 && !segment.chosen && root.options[segment.index - 1].value !== root.value
                }
            }
        }
    }
}
