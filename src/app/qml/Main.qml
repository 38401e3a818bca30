import QtQuick
import QtQuick.Window
import Velmora

// The main window: the root view, or a plain background while there is none.
Window {
    id: window

    required property QtObject shell

    width: 1060
    height: 760
    minimumWidth: 860
    minimumHeight: 620
    visible: false
    title: root.item && root.item.title ? root.item.title : "Velmora"
    color: Theme.window

    Loader {
        id: root
        anchors.fill: parent
        source: window.shell.rootView
    }

    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.WindowShortcut
        onActivated: window.shell.settingsCommand()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.WindowShortcut
        onActivated: window.shell.quitCommand()
    }
}
