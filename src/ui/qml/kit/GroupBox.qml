pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// A card: its children stacked without spacing, with a hairline inset 12 from both sides between
// each two of them, on a rounded card fill.
Item {
    id: root

    // The rows, top to bottom.
    default property alias content: column.data

    // The top of every shown child after the first: where a divider goes.
    readonly property list<real> dividers: {
        const tops = [];
        let first = true;
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i];
            if (!child.visible || child.height <= 0)
                continue;
            if (!first)
                tops.push(child.y);
            first = false;
        }
        return tops;
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.card
    }

    ColumnLayout {
        id: column

        width: root.width
        spacing: 0
    }

    Repeater {
        model: root.dividers

        Rectangle {
            id: divider

            required property real modelData

            x: 12
            y: divider.modelData
            width: root.width - 24
            height: 1
            color: Theme.border
        }
    }
}
