import QtQuick
import Velmora

// A container whose items (each marked `Glide.key: "…"`) share one rounded hover highlight: it
// glides from item to item under the pointer, fades in where the pointer enters and out where it
// leaves. The content is one item, usually a layout, sized by the caller; the container takes
// its implicit size.
Item {
    id: root

    // Corner radius of the highlight.
    property real radius: 8
    // Keys of items that never get the highlight.
    property list<string> disabled
    // The items.
    default property alias content: items.data
    // Which item is hovered and where the highlight is (for tests and callers that follow it).
    readonly property alias tracker: tracker

    implicitWidth: items.children.length > 0 ? items.children[0].implicitWidth : 0
    implicitHeight: items.children.length > 0 ? items.children[0].implicitHeight : 0

    Rectangle {
        x: tracker.frame.x
        y: tracker.frame.y
        width: tracker.frame.width
        height: tracker.frame.height
        radius: root.radius
        color: Theme.hover
        opacity: tracker.shown ? 1 : 0

        Behavior on x {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on y {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on width {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on height {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on opacity {
            enabled: Motion.tx.animates

            TxAnimation {}
        }
    }

    Item {
        id: items

        anchors.fill: parent
    }

    GlideTracker {
        id: tracker

        container: items
        disabled: root.disabled
    }

    HoverHandler {
        onPointChanged: {
            if (hovered)
                tracker.hover(point.position);
        }
        onHoveredChanged: {
            if (!hovered)
                tracker.leave();
        }
    }
}
