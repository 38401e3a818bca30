import QtQuick
import QtQuick.Layouts
import Velmora

// The kit's one-line text input, a row of a group box: an optional symbol and label, a borderless
// plain, secure or monospaced input taking the rest of the width, and a status symbol for a value
// the caller marks wrong or accepted. A click anywhere on the row focuses the input; a focus ring
// shows inside the row. The value is the caller's: the field tells of each change with `edited`,
// never handing over more than `maxLength` user-perceived characters. Focusing the field focuses
// its input.
FocusScope {
    id: root

    // The value shown, owned by the caller.
    required property string text
    // The most characters (grapheme clusters) the value may keep.
    required property int maxLength
    // Shown before the input; empty for none. It also names the input for accessibility.
    property string label: ""
    // Shown in the empty input; names the input when there is no label.
    property string placeholder: ""
    // A symbol at the start of the row; empty for none.
    property string symbol: ""
    // A password input: what is typed is never shown, copied, kept for undo or spoken.
    property bool secure: false
    // The input in a monospaced font.
    property bool mono: false
    // The validation look: FieldState.Normal, Error or Success.
    property int fieldState: FieldState.Normal
    // Whether the input has the keyboard focus.
    readonly property alias focused: input.activeFocus

    // The user changed the value to `text` (already cut to maxLength); the caller stores it.
    signal edited(string text)
    // Return was pressed in the input.
    signal submitted

    readonly property bool error: root.fieldState === FieldState.Error
    readonly property string inputName: root.label !== "" ? root.label : root.placeholder
    readonly property var stateEase: Motion.easeOut(0.15).bezier

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Layout.fillWidth: true
    onTextChanged: root.cutToLimit()
    Component.onCompleted: root.cutToLimit()

    // A value the caller sets past the limit is cut as well.
    function cutToLimit() {
        const kept = limit.kept(root.text);
        if (kept !== root.text)
            root.edited(kept);
    }

    FieldText {
        id: limit

        maxLength: root.maxLength
    }

    Row {
        id: row

        anchors.fill: parent

        RowIcon {
            visible: root.symbol !== ""
            // Any known name while hidden, so that no placeholder warning comes.
            symbol: root.symbol !== "" ? root.symbol : "info.circle"
            color: root.error ? Theme.destructive : Theme.muted

            Behavior on color {
                ColorAnimation {
                    duration: 150
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: root.stateEase
                }
            }
        }

        Text {
            id: labelText

            visible: root.label !== ""
            Layout.alignment: Qt.AlignBaseline
            Layout.minimumWidth: implicitWidth
            text: root.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: 13
            color: root.error ? Theme.destructive : Theme.foreground

            Behavior on color {
                ColorAnimation {
                    duration: 150
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: root.stateEase
                }
            }
        }

        TextInput {
            id: input

            objectName: "input"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBaseline
            focus: true
            activeFocusOnTab: true
            clip: true
            font.pixelSize: 13
            // The label's family is the interface font's.
            font.family: root.mono ? "monospace" : labelText.font.family
            color: Theme.foreground
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            selectByMouse: true
            echoMode: root.secure ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            inputMethodHints: root.secure ? Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText
                                          : Qt.ImhNoPredictiveText
            Accessible.name: root.inputName
            // Qt Quick reads an editable text's value from its plain `text`, even in password mode:
            // a secure input is spoken through the masked stand-in below instead.
            Accessible.ignored: root.secure
            onAccepted: root.submitted()
            onTextEdited: {
                const kept = limit.kept(input.text);
                if (kept !== input.text)
                    input.text = kept;
                if (kept !== root.text)
                    root.edited(kept);
            }
            // Undo would bring back what a secure input held, so it keeps no reachable history.
            Keys.onPressed: event => {
                if (root.secure && (event.matches(StandardKey.Undo) || event.matches(StandardKey.Redo)))
                    event.accepted = true;
            }

            Binding on text {
                value: limit.kept(root.text)
            }

            // What assistive technology finds of a secure input: its name and the masked text.
            Item {
                // Read by the accessibility layer as the value.
                readonly property string text: input.displayText

                anchors.fill: parent
                Accessible.ignored: !root.secure
                Accessible.role: Accessible.EditableText
                Accessible.name: root.inputName
                // Qt Quick gives a password edit no name; screen readers speak the description.
                Accessible.description: root.inputName
                Accessible.passwordEdit: true
                Accessible.editable: true
                Accessible.focusable: true
                Accessible.focused: input.activeFocus
            }

            Text {
                anchors.fill: parent
                visible: input.text === "" && input.preeditText === ""
                text: root.placeholder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: input.font
                color: Theme.tertiary
                Accessible.ignored: true
            }
        }

        Item {
            objectName: "status"
            implicitWidth: Symbols.pixelSize(13)
            implicitHeight: Symbols.pixelSize(13)
            Accessible.ignored: root.fieldState === FieldState.Normal

            Symbol {
                name: "exclamationmark.circle.fill"
                size: 13
                color: Theme.destructive
                opacity: root.error ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 150
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: root.stateEase
                    }
                }
            }

            Symbol {
                name: "checkmark.circle.fill"
                size: 13
                color: Theme.success
                opacity: root.fieldState === FieldState.Success ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 150
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: root.stateEase
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "ring"
        anchors.fill: parent
        anchors.margins: 2
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
        opacity: input.activeFocus ? 0.55 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Motion.easeOut(0.12).bezier
            }
        }
    }

    TapHandler {
        onTapped: input.forceActiveFocus()
    }
}
