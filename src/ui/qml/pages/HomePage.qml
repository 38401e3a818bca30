import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// The home page: the title with the gateway's status line and, while it does not run, a button
// to start it again; the tiles for the API key, the Shortcuts and the last answer; the notices
// that hold now; and the recent requests. It lives in the window's scrolling detail area, which
// it asks to bring the requests into view.
ColumnLayout {
    id: root

    // The clear confirmation shows.
    property bool confirmClear: false
    readonly property HomePresenter presenter: home

    // A move to another page, by its name ("account", "install", "settings").
    signal navigate(string page)
    // The host's scroll view brings `target` to the top.
    signal reveal(Item target)

    spacing: 28

    HomePresenter {
        id: home
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 14

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5

                // A new language brings a new title, which fades in over the old one when the
                // change is animated; the old one keeps its words as it goes.
                Swap {
                    id: heroSwap

                    objectName: "heroSwap"
                    Layout.fillWidth: true
                    implicitWidth: heroSwap.current ? heroSwap.current.implicitWidth : 0
                    key: ModelView.tr.text("heroTitle")
                    delegate: heroTitle
                }

                T.AbstractButton {
                    id: statusLine

                    readonly property string statusText: ModelView.tr.text(home.statusKey)

                    objectName: "statusLine"
                    Layout.fillWidth: true
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    hoverEnabled: true
                    // Constant: the line may hold the focus when it stops leading anywhere.
                    focusPolicy: Qt.TabFocus
                    Accessible.role: home.statusLink ? Accessible.Link : Accessible.StaticText
                    Accessible.name: ModelView.tr.text("statusGateway") + ": " + statusLine.statusText
                    Accessible.onPressAction: root.followStatus()
                    onClicked: root.followStatus()

                    contentItem: RowLayout {
                        spacing: 6

                        LiveDot {
                            objectName: "liveDot"
                            live: home.dotLive
                            failed: home.dotFailed
                        }

                        Text {
                            objectName: "statusText"
                            Layout.fillWidth: true
                            text: statusLine.statusText
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.muted
                            wrapMode: Text.Wrap
                        }
                    }

                    HoverHandler {
                        cursorShape: home.statusLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }

                    HelpTip {
                        objectName: "statusTip"
                        text: home.statusTooltipKey !== "" ? ModelView.tr.text(home.statusTooltipKey) : ""
                        visible: statusLine.hovered && home.statusTooltipKey !== ""
                    }
                }
            }

            ActionButton {
                objectName: "startAgain"
                visible: home.startAgainShown
                prominent: true
                text: ModelView.tr.text("startAgain")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: home.startAgain()
                onClicked: home.startAgain()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            StatusTile {
                objectName: "keyTile"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                symbol: "key.fill"
                tint: Theme.primary
                title: ModelView.tr.text("statusKey")
                tile: home.keyTile
                destination: ModelView.tr.text("stepAccount")
                clickable: true
                onClicked: root.navigate("account")
            }

            StatusTile {
                objectName: "shortcutsTile"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                symbol: "waveform"
                tint: Theme.pink
                title: ModelView.tr.text("statusShortcut")
                tile: home.shortcutsTile
                destination: ModelView.tr.text("shortcutsTitle")
                clickable: true
                onClicked: root.navigate(home.shortcutsTarget())
            }

            StatusTile {
                objectName: "lastTile"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                symbol: "clock.fill"
                tint: Theme.indigo
                title: ModelView.tr.text("statusLast")
                tile: home.lastTile
                destination: ModelView.tr.text("activityTitle")
                clickable: home.hasActivity
                onClicked: root.reveal(activity)
            }
        }

        HomeNotices {
            Layout.fillWidth: true
            home: home
            onNavigate: page => root.navigate(page)
        }
    }

    ActivitySection {
        id: activity

        Layout.fillWidth: true
        onClearAsked: root.confirmClear = true
    }

    Alert {
        objectName: "clearAlert"
        shown: root.confirmClear
        title: ModelView.tr.text("confirmClear")
        message: ModelView.tr.text("confirmClearBody")
        onDismissed: root.confirmClear = false

        ActionButton {
            objectName: "cancelClear"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.confirmClear = false
            onClicked: root.confirmClear = false
        }

        ActionButton {
            objectName: "confirmClear"
            text: ModelView.tr.text("clear")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.clearNow()
            onClicked: root.clearNow()
        }
    }

    Component {
        id: heroTitle

        Hero {
            id: title

            // The title's text in the language it was made for.
            required property string key

            objectName: "hero"
            template: title.key
            size: 22
        }
    }

    // The unfinished line leads to the first open setup step, read at the tap.
    function followStatus() {
        const page = home.statusTarget();
        if (page !== "")
            root.navigate(page);
    }

    function clearNow() {
        root.confirmClear = false;
        ModelView.clearActivity();
    }
}
