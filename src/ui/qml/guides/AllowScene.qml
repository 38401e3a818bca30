import QtQuick
import QtQuick.Layouts
import Velmora

// The phone guide's third step, the Shortcut's first run: the phone's page of Shortcuts with the
// Shortcut's tile first; a tap lands on it, the page blurs and the alert asking to let the Shortcut
// connect to its host comes in; its allow button is marked and tapped.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // The Shortcut's name and the host it reaches, shown as given.
    required property string name
    required property string host
    // The phone language's texts.
    required property TrView phoneTr
    // The tile's tap is placed; the page is blurred under the alert; allow is marked and tapped.
    property bool tap: false
    property bool alert: false
    property bool allow: false
    readonly property alias script: script

    implicitWidth: 146
    implicitHeight: 306

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.6
            curve: Motion.easeOut(0.15)
            onRun: root.tap = true
        }

        Beat {
            delay: 0.6
            curve: Motion.spring(0.35, 0.85)
            onRun: root.alert = true
        }

        Beat {
            delay: 1.1
            curve: Motion.easeOut(0.2)
            onRun: root.allow = true
        }
    }

    PhoneLibrary {
        id: page

        objectName: "page"
        anchors.fill: parent
        title: root.phoneTr.text("phShortcutsUI")
        name: root.name
        titleColor: Theme.foreground
        blur: root.alert ? 1.5 : 0

        Behavior on blur {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        TapRipple {
            objectName: "tileRipple"
            x: page.shortcutTile.x + (page.shortcutTile.width - width) / 2
            y: page.shortcutTile.y + (page.shortcutTile.height - height) / 2
            visible: root.tap
            size: 26
            color: Theme.onPrimary
            play: root.play
        }
    }

    // The alert comes in from 1.1 times its size as it fades in.
    Rectangle {
        id: alert

        objectName: "alert"
        anchors.centerIn: parent
        width: 124
        height: alertColumn.implicitHeight
        radius: 12
        color: GuideColors.material
        antialiasing: true
        visible: opacity > 0
        opacity: root.alert ? 1 : 0
        scale: root.alert ? 1 : 1.1

        Behavior on opacity {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on scale {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        ColumnLayout {
            id: alertColumn

            width: parent.width
            spacing: 0

            PhoneText {
                objectName: "connect"
                Layout.fillWidth: true
                Layout.margins: 10
                text: root.phoneTr.fmt("phConnect", {name: root.name, host: root.host})
                size: 8.5
                weight: Font.DemiBold
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.border
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                PhoneText {
                    objectName: "deny"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumHeight: 24
                    verticalAlignment: Text.AlignVCenter
                    text: root.phoneTr.text("phDenyUI")
                    size: 8.5
                    color: PhoneColors.blue
                }

                Rectangle {
                    implicitWidth: 1
                    implicitHeight: 24
                    color: Theme.border
                }

                PhoneText {
                    id: allowButton

                    objectName: "allow"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumHeight: 24
                    verticalAlignment: Text.AlignVCenter
                    text: root.phoneTr.text("phAllowUI")
                    size: 8.5
                    weight: Font.DemiBold
                    color: PhoneColors.blue

                    // The mark: the accent at 0.18, within the alert's rounded corner.
                    Item {
                        objectName: "allowMark"
                        z: -1
                        anchors.fill: parent
                        clip: true
                        opacity: root.allow ? 1 : 0

                        Behavior on opacity {
                            enabled: Motion.tx.animates

                            TxAnimation {}
                        }

                        Rectangle {
                            x: -radius
                            y: -radius
                            width: parent.width + radius
                            height: parent.height + radius
                            radius: 12
                            color: Theme.primary
                            opacity: 0.18
                            antialiasing: true
                        }
                    }
                }
            }
        }

        // The tap on allow: the ripple's box at the alert's bottom-trailing corner, moved 20 to
        // the left and 1 up.
        TapRipple {
            objectName: "allowRipple"
            x: alert.width - 22 - 20
            y: alert.height - 22 - 1
            visible: root.allow
            size: 22
            color: PhoneColors.blue
            play: root.play
        }
    }
}
