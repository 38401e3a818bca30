import QtQuick
import Velmora

// The application's mark at `size`: gaze and blink follow the open animation transaction, so a
// change made inside Motion.withAnimation moves the eyes smoothly.
MarkItem {
    Accessible.ignored: true

    Behavior on gazeX {
        enabled: Motion.tx.animates

        TxAnimation {}
    }

    Behavior on gazeY {
        enabled: Motion.tx.animates

        TxAnimation {}
    }

    Behavior on blink {
        enabled: Motion.tx.animates

        TxAnimation {}
    }
}
