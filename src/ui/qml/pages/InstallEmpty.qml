import QtQuick
import QtQuick.Layouts
import Velmora

// The install page without a Shortcut to show: a button that shows the first Shortcut still
// waiting to be installed, or, without one, a note and a way to make one, midway down the page.
ColumnLayout {
    id: root

    // The page's state: the waiting Shortcut.
    required property InstallStepPresenter page

    // The user asked to make a Shortcut.
    signal make

    readonly property TrView tr: ModelView.tr
    readonly property bool offers: root.page.waitingId !== ""

    Layout.fillWidth: true
    Layout.bottomMargin: 12
    spacing: root.offers ? 28 : 0

    StepHeader {
        id: header

        symbol: "square.and.arrow.down"
        tint: Tint.phone
        title: root.tr.text("install")
    }

    ActionButton {
        objectName: "installWaiting"
        visible: root.offers
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumWidth: 88
        prominent: true
        text: root.tr.fmt("installTitle", {name: root.page.waitingLabel})
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: root.page.installWaiting()
        onClicked: root.page.installWaiting()
    }

    Item {
        visible: !root.offers
        Layout.fillHeight: true
        Layout.minimumHeight: 28
    }

    ColumnLayout {
        visible: !root.offers
        Layout.alignment: Qt.AlignHCenter
        spacing: 12

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.tr.text("installNone")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.muted
        }

        ActionButton {
            objectName: "makeOne"
            Layout.alignment: Qt.AlignHCenter
            Layout.minimumWidth: 88
            prominent: true
            text: root.tr.text("makeOne")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.make()
            onClicked: root.make()
        }
    }

    Item {
        visible: !root.offers
        Layout.fillHeight: true
        Layout.minimumHeight: 28
    }

    // As tall as the header, so the note sits midway between the header and the page's foot.
    Item {
        visible: !root.offers
        Layout.preferredHeight: header.implicitHeight
        Accessible.ignored: true
    }
}
