import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// A toolbar button that shows a symbol and a small chevron and opens a menu of the caller's
// items (CheckEntry) under it.
T.AbstractButton {
    id: root

    // The symbol on the button.
    required property string symbol
    // The tooltip and the accessible name.
    required property string help
    // The menu's items.
    default property alias items: menu.contentData
    // The menu, for tests.
    readonly property alias menu: menu

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: root.help
    Accessible.onPressAction: root.clicked()
    onClicked: menu.visible ? menu.close() : root.openMenu()

    // Opens the menu under the button, from its leading edge, or ending at its trailing edge when
    // the window has no room for it on that side (a popup pressed against the edge would shrink).
    function openMenu() {
        const left = root.mapToItem(null, 0, 0).x;
        const room = root.Window.width - left - Math.max(0, menu.margins);
        menu.popup(root, room < menu.implicitWidth ? root.width - menu.implicitWidth : 0, root.height + 4);
    }

    background: Rectangle {
        radius: height / 2
        color: root.hovered || menu.visible ? Theme.hover : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusRing
    }

    contentItem: Item {
        RowLayout {
            id: content

            anchors.centerIn: parent
            spacing: 2

            Symbol {
                name: root.symbol
                size: 15
                color: Theme.foreground
            }

            Symbol {
                name: "chevron.down"
                size: 10
                color: Theme.muted
            }
        }
    }

    HelpTip {
        parent: root
        text: root.help
        visible: root.hovered && !menu.visible
    }

    T.Menu {
        id: menu

        padding: 5
        implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: implicitContentHeight + topPadding + bottomPadding

        contentItem: ListView {
            implicitWidth: {
                let w = 0;
                for (let i = 0; i < menu.count; ++i)
                    w = Math.max(w, menu.itemAt(i).implicitWidth);
                return w;
            }
            implicitHeight: contentHeight
            model: menu.contentModel
            interactive: false
            clip: true
        }

        background: Rectangle {
            implicitWidth: 150
            color: Theme.popover
            border.width: 1
            border.color: Theme.controlBorder
            radius: 8
        }
    }
}
