import QtQuick

// A frame drawn around a guide's scenes (a device, for example), given to GuidePlayer.chrome: the
// scenes go into `screen`, which the frame sizes and places.
Item {
    // The item the scenes fill.
    property Item screen: this
}
