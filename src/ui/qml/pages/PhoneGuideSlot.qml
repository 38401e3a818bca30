import QtQuick
import QtQuick.Layouts
import Velmora

// PLACEHOLDER for PhoneGuide (the animated walkthrough of adding and running the Shortcut on an
// iPhone, still being built): takes no room. Replace its one use in PhoneSteps with
// PhoneGuide { build: … } once that is on main.
Item {
    // The Shortcut the walkthrough is about.
    required property buildValue build

    Layout.fillWidth: true
    implicitHeight: 0
    Accessible.ignored: true
}
