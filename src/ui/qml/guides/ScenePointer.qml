import QtQuick
import Velmora

// A scene's pointer with its tip on `at` (placed, as the scenes' rule goes, with its centre on the
// point and then 5 right and 8 down); it glides with the open animation transaction.
MacPointer {
    id: root

    required property point at

    x: root.at.x - root.width / 2 + 5
    y: root.at.y - root.height / 2 + 8

    Behavior on x {
        enabled: Motion.tx.animates

        TxAnimation {}
    }

    Behavior on y {
        enabled: Motion.tx.animates

        TxAnimation {}
    }
}
