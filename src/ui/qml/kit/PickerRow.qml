pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// A settings row choosing one value from a pop-up menu: an optional symbol, the label with an
// optional info button, and the picker showing the chosen option. The value is the caller's: the
// row tells of the user's choice with `picked` and changes nothing by itself.
Row {
    id: root

    // The row's label; it also names the picker and the info button.
    required property string label
    // The choices in menu order, each {value, label}: `value` is what is stored, `label` shown.
    required property var options
    // The chosen option's value, owned by the caller.
    required property string value
    // A symbol at the start of the row; empty for none.
    property string symbol: ""
    // The help text of an info button after the label; empty for none.
    property string info: ""

    // The user chose the option of `value`; the caller stores it.
    signal picked(string value)

    // Opens the menu of options (for a shot).
    function openMenu() {
        picker.popup.open();
    }

    // The options' position of `value`, -1 when none has it.
    function indexOf(value: string): int {
        for (let i = 0; i < root.options.length; ++i) {
            if (root.options[i].value === value)
                return i;
        }
        return -1;
    }

    RowIcon {
        id: icon

        visible: root.symbol !== ""
        // Any known name while hidden, so that no placeholder warning comes.
        symbol: root.symbol !== "" ? root.symbol : "info.circle"
        color: Theme.muted
    }

    // The label keeps its full width before the picker and the spacer get any.
    InlineInfo {
        Layout.preferredWidth: implicitWidth
        Layout.minimumWidth: Math.min(implicitWidth, root.width - 24 - (icon.visible ? icon.width + 10 : 0) - 10 - 12 - 10 - 40)
        info: root.info !== "" ? infoButton : null
        label: Text {
            text: root.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.foreground
        }

        readonly property InfoButton infoButton: InfoButton {
            label: root.label
            text: root.info
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 12
    }

    T.ComboBox {
        id: picker

        objectName: "picker"
        Layout.minimumWidth: 40
        model: root.options
        textRole: "label"
        valueRole: "value"
        font.pixelSize: 13
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: 8
        rightPadding: 8 + picker.indicator.width + 4
        topPadding: 3
        bottomPadding: 3
        Accessible.name: root.label
        onActivated: index => {
            root.picked(root.options[index].value);
            // Shows what the caller holds, whether or not it took the choice.
            picker.currentIndex = root.indexOf(root.value);
        }

        Binding on currentIndex {
            value: root.indexOf(root.value)
        }

        contentItem: Text {
            text: picker.displayText
            textFormat: Text.PlainText
            font: picker.font
            color: Theme.foreground
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        indicator: Symbol {
            x: picker.width - width - 6
            y: (picker.height - height) / 2
            name: "chevron.up.chevron.down"
            size: 10
            color: Theme.muted
        }

        background: Rectangle {
            implicitHeight: 24
            radius: 6
            color: picker.down || picker.popup.visible ? Theme.active : Theme.control
            border.width: picker.visualFocus ? 2 : 1
            border.color: picker.visualFocus ? Theme.focusRing : Theme.controlBorder
        }

        delegate: T.ItemDelegate {
            id: entry

            required property int index
            required property var modelData

            width: ListView.view ? ListView.view.width : implicitWidth
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            topPadding: 4
            bottomPadding: 4
            leftPadding: 6
            rightPadding: 10
            highlighted: picker.highlightedIndex === entry.index
            hoverEnabled: true
            Accessible.role: Accessible.MenuItem
            Accessible.name: entry.modelData.label
            Accessible.onPressAction: entry.clicked()

            contentItem: RowLayout {
                spacing: 4

                Symbol {
                    name: "checkmark"
                    size: 12
                    color: entry.highlighted ? Theme.onPrimary : Theme.foreground
                    opacity: picker.currentIndex === entry.index ? 1 : 0
                }

                Text {
                    Layout.fillWidth: true
                    text: entry.modelData.label
                    textFormat: Text.PlainText
                    font: picker.font
                    color: entry.highlighted ? Theme.onPrimary : Theme.foreground
                    elide: Text.ElideRight
                }
            }

            background: Rectangle {
                radius: 4
                color: entry.highlighted ? Theme.primary : "transparent"
            }
        }

        popup: T.Popup {
            // Under the picker, right-aligned with it, inside the window.
            x: picker.width - width
            y: picker.height + 2
            margins: 6
            width: Math.max(picker.width, implicitWidth)
            padding: 5
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding

            contentItem: ListView {
                implicitWidth: {
                    let w = 0;
                    for (let i = 0; i < count; ++i) {
                        const item = itemAtIndex(i);
                        if (item)
                            w = Math.max(w, item.implicitWidth);
                    }
                    return w;
                }
                implicitHeight: contentHeight
                model: picker.delegateModel
                currentIndex: picker.highlightedIndex
                interactive: false
                clip: true
            }

            background: Rectangle {
                color: Theme.popover
                border.width: 1
                border.color: Theme.controlBorder
                radius: 8
            }
        }
    }
}
