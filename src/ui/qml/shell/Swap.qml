pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// Content made for a key, made anew when the key changes. Inside an animation transaction
// (Motion.withAnimation) the new content fades in, coming from `shift` across, while the old one
// fades out towards -`shift` and is destroyed once it is gone; outside one the change is instant.
// Under Reduce Motion only the fades remain.
Item {
    id: root

    // The content's identity; "" shows nothing.
    required property string key
    // Makes the content; it is given `key` (a required property string key). It is made in the
    // component's own context, so a component bound to its file can be used.
    required property Component delegate
    // The content fills the container's height (else it takes its own).
    property bool fill: false
    // Where new content starts across, in points (the old one leaves to the opposite side).
    property real shift: 0
    // The content of the current key (read only).
    property Item current: null
    // The slot of the current key.
    property SwapSlot shown: null

    implicitHeight: root.shown ? root.shown.implicitHeight : 0

    onKeyChanged: root.swap()
    Component.onCompleted: root.swap()

    function swap() {
        const animates = Motion.tx.animates;
        const shift = Motion.reduce ? 0 : root.shift;
        const old = root.shown;
        root.shown = null;
        root.current = null;
        if (old)
            old.leave(animates ? -shift : 0, animates);
        if (root.key === "")
            return;
        const slot = slotMaker.createObject(root, {
            x: animates ? shift : 0,
            opacity: animates ? 0 : 1
        });
        const content = root.delegate.createObject(slot, {
            key: root.key
        });
        slot.content = content;
        root.shown = slot;
        root.current = content;
        if (animates) {
            slot.x = 0;
            slot.opacity = 1;
        }
    }

    Component {
        id: slotMaker

        SwapSlot {
            width: root.width
            height: root.fill ? root.height : implicitHeight
        }
    }
}
