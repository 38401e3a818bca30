pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// A pop-up menu button showing the chosen option. The value is the caller's: the picker tells of
// the user's choice with `picked` and shows the caller's `value` whether or not it was taken.
T.ComboBox {
    id: picker

    // The choices in menu order, each {value, label}: `value` is what is stored, `label` shown.
    required property var options
    // The chosen option's value, owned by the caller.
    required property string value
    // Names the picker for accessibility; not drawn.
    property string label: ""

    // The user chose the option of `value`; the caller stores it.
    signal picked(string value)

    // The options' position of `value`, -1 when none has it.
    function indexOf(value: string): int {
        for (let i = 0; i < picker.options.length; ++i) {
            if (picker.options[i].value === value)
                return i;
        }
        return -1;
    }

    model: picker.options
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
    Accessible.name: picker.label
    onActivated: index => {
        picker.picked(picker.options[index].value);
        // Shows what the caller holds, whether or not it took the choice.
        picker.currentIndex = picker.indexOf(picker.value);
    }

    Binding on currentIndex {
        value: picker.indexOf(picker.value)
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
