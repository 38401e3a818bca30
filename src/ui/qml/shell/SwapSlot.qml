import QtQuick
import Velmora

// One content of a Swap with its part of the transition: it moves and fades with the animation
// transaction open when it changes.
Item {
    id: slot

    // The content made for the key; it takes the slot's width (and height when the slot's is set).
    property Item content: null
    // The key changed since: the slot is on its way out and takes no input, so a step view in it
    // knows it is leaving.
    property bool leaving: false

    // Moves out to `x`, fading, and is destroyed once gone (at once when not animated).
    function leave(to: real, animated: bool) {
        slot.leaving = true;
        if (!animated) {
            slot.destroy();
            return;
        }
        slot.x = to;
        slot.opacity = 0;
        slot.destroy(Motion.tx.duration + 50);
    }

    implicitHeight: slot.content ? slot.content.implicitHeight : 0
    enabled: !slot.leaving

    Binding {
        target: slot.content
        property: "width"
        value: slot.width
        when: slot.content !== null
    }

    Binding {
        target: slot.content
        property: "height"
        value: slot.height
        when: slot.content !== null && slot.height !== slot.implicitHeight
    }

    Behavior on x {
        enabled: Motion.tx.animates

        TxAnimation {}
    }

    Behavior on opacity {
        enabled: Motion.tx.animates

        TxAnimation {}
    }
}
