pragma ComponentBehavior: Bound

import QtQuick
import QtQml.Models
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// The top of the page column: the page's title, the language and appearance menus, and on the
// home and Shortcuts pages the button that leads to making a Shortcut.
Item {
    id: root

    // The window's rules (the title, the build button, the menus' items).
    required property ShellPresenter shell

    // The user asked for a page; the root view decides where it lands.
    signal navigate(string page)

    implicitHeight: 52

    Text {
        objectName: "title"

        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: actions.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: ModelView.tr.text(root.shell.titleKey)
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.foreground
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    RowLayout {
        id: actions

        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        // The two menus, grouped.
        Rectangle {
            implicitWidth: menus.implicitWidth + 4
            implicitHeight: 32
            radius: height / 2
            color: Theme.fill

            RowLayout {
                id: menus

                anchors.centerIn: parent
                spacing: 0

                ToolbarMenu {
                    id: language

                    objectName: "languageMenu"
                    symbol: "globe"
                    help: ModelView.tr.text("pageLanguage")

                    Instantiator {
                        model: root.shell.languages

                        CheckEntry {
                            required property var modelData

                            objectName: "language-" + modelData.value
                            // Each language by its own name.
                            text: modelData.label
                            chosen: modelData.value === ModelView.tr.lang
                            onTriggered: ModelView.setUiLang(modelData.value)
                        }

                        onObjectAdded: (index, object) => language.menu.insertItem(index, object as T.MenuItem)
                        onObjectRemoved: (index, object) => language.menu.removeItem(object as T.MenuItem)
                    }
                }

                ToolbarMenu {
                    id: appearance

                    objectName: "appearanceMenu"
                    symbol: root.shell.appearanceSymbol
                    help: ModelView.tr.text("theme")

                    Instantiator {
                        model: root.shell.appearances

                        CheckEntry {
                            required property var modelData

                            objectName: "appearance-" + modelData.value
                            text: ModelView.tr.text(modelData.key)
                            chosen: modelData.value === ModelView.prefs.appearance
                            onTriggered: ModelView.setAppearance(modelData.value)
                        }

                        onObjectAdded: (index, object) => appearance.menu.insertItem(index, object as T.MenuItem)
                        onObjectRemoved: (index, object) => appearance.menu.removeItem(object as T.MenuItem)
                    }
                }
            }
        }

        T.AbstractButton {
            id: build

            objectName: "build"

            readonly property string help: ModelView.tr.text("build")

            visible: root.shell.showsBuild
            implicitWidth: 32
            implicitHeight: 32
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: build.help
            Accessible.onPressAction: build.clicked()
            onClicked: root.navigate(root.shell.landing("shortcut"))

            background: Rectangle {
                radius: height / 2
                color: build.hovered ? Theme.active : Theme.fill
                border.width: build.visualFocus ? 2 : 0
                border.color: Theme.focusRing
            }

            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 15
                    color: Theme.foreground
                }
            }

            HelpTip {
                parent: build
                text: build.help
                visible: build.hovered
            }
        }
    }
}
