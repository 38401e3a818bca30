import QtQuick
import QtQuick.Templates as T
import Velmora

// The kit's check box with its label beside it. The value is the caller's: a click only asks,
// with flipped(), and the box shows the new state once the caller passes the new `on`.
T.CheckBox {
    id: root

    // The value shown, owned by the caller.
    required property bool on

    // The user clicked the box: the value asked for.
    signal flipped(bool on)

    implicitWidth: implicitIndicatorWidth + (root.text !== "" ? spacing + implicitContentWidth : 0) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    padding: 0
    spacing: 6
    font.pixelSize: 13
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checked: root.on
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.on
    Accessible.onPressAction: root.toggle()
    Accessible.onToggleAction: root.toggle()
    onToggled: {
        const wanted = root.checked;
        root.checked = Qt.binding(() => root.on);
        root.flipped(wanted);
    }

    indicator: Rectangle {
        x: root.leftPadding
        y: (root.height - height) / 2
        implicitWidth: 15
        implicitHeight: 15
        radius: 4
        color: root.checked ? Theme.primary : Theme.control
        border.width: root.visualFocus ? 2 : root.checked ? 0 : 1
        border.color: root.visualFocus ? Theme.focusRing : Theme.controlBorder

        Symbol {
            anchors.centerIn: parent
            name: "checkmark"
            size: 11
            color: Theme.onPrimary
            visible: root.checked
        }
    }

    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: Theme.foreground
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        visible: root.text !== ""
    }
}
