import QtQuick
import QtQuick.Layouts
import Velmora

// A collapsible section: a full-width header with the title and a chevron that turns down while
// open, and the caller's content below it while open, sliding in from under the header (fading
// in under Reduce Motion). Whether it is open is the caller's: a click on the header asks for the
// change with `toggled`, inside the section's animation.
Item {
    id: root

    // The header's text.
    required property string title
    // Whether the content shows; owned by the caller.
    required property bool open
    // The content, laid out in a column as wide as the section.
    default property alias content: body.data

    // The header was clicked: the caller sets `open` to `open` here.
    signal toggled(bool open)

    // 0 closed, 1 open; the chevron's turn, the content's slide and fade and the height follow it.
    property real shown: root.open ? 1 : 0

    Layout.fillWidth: true
    implicitWidth: Math.max(header.implicitWidth, body.implicitWidth)
    implicitHeight: 40 + root.shown * (12 + body.implicitHeight)
    clip: true

    Behavior on shown {
        enabled: Motion.tx.animates

        TxAnimation {}
    }

    Rectangle {
        anchors.fill: header
        radius: 12
        color: hover.hovered ? Theme.hover : "transparent"
    }

    Rectangle {
        anchors.fill: header
        radius: 12
        color: Theme.card
    }

    Item {
        id: header

        width: root.width
        height: 40
        implicitWidth: line.implicitWidth + 24
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.open ? "expanded" : "collapsed"
        Accessible.onPressAction: header.toggle()

        function toggle() {
            Motion.withAnimation(Motion.reduce ? Motion.easeOut(0.15) : Motion.spring(0.28, 0.85), function () {
                root.toggled(!root.open);
            });
        }

        RowLayout {
            id: line

            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Theme.foreground
            }

            Symbol {
                name: "chevron.right"
                size: 11
                color: Theme.muted
                rotation: 90 * root.shown
            }
        }

        HoverHandler {
            id: hover
        }

        TapHandler {
            onTapped: header.toggle()
        }
    }

    ColumnLayout {
        id: body

        width: root.width
        // Slides from under the header, unless motion is reduced.
        y: 52 - (Motion.reduce ? 0 : (1 - root.shown) * (body.height + 12))
        visible: root.shown > 0
        opacity: root.shown
        spacing: 0
    }
}
