import QtQuick

// A label and an accessory side by side, 2 apart, on the label's first baseline: a label of
// several lines keeps the accessory on its first line.
Item {
    id: root

    // The text; it wraps within the width left beside the accessory.
    required property Text label
    // The accessory after it, usually an InfoButton; none shows the label alone.
    property Item info: null

    readonly property real gap: root.info ? 2 : 0
    readonly property real infoWidth: root.info ? root.info.implicitWidth : 0
    // How much lower the label sits than the accessory, to share their baseline (negative: higher).
    readonly property real drop: root.info ? root.info.baselineOffset - root.label.baselineOffset : 0

    implicitWidth: root.label.implicitWidth + root.gap + root.infoWidth
    implicitHeight: Math.max(Math.max(0, root.drop) + root.label.height,
                             root.info ? Math.max(0, -root.drop) + root.info.implicitHeight : 0)
    baselineOffset: Math.max(0, root.drop) + root.label.baselineOffset
    children: root.info ? [root.label, root.info] : [root.label]

    Binding {
        target: root.label
        property: "y"
        value: Math.max(0, root.drop)
    }

    Binding {
        target: root.label
        property: "width"
        value: Math.max(0, Math.min(root.label.implicitWidth, root.width - root.gap - root.infoWidth))
    }

    Binding {
        target: root.info
        when: root.info !== null
        property: "x"
        value: Math.min(root.label.contentWidth, root.label.width) + root.gap
    }

    Binding {
        target: root.info
        when: root.info !== null
        property: "y"
        value: Math.max(0, -root.drop)
    }
}
