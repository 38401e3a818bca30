import QtQuick
import QtQuick.Layouts
import Velmora

// Asked once: do Shortcuts go to this computer or to an iPhone? Each card stores its answer.
ColumnLayout {
    id: root

    readonly property TrView tr: ModelView.tr

    function choose(target: string) {
        Motion.withAnimation(Motion.snappy, function () {
            ModelView.setInstallTarget(target);
        });
    }

    Layout.fillWidth: true
    spacing: 14

    Text {
        Layout.fillWidth: true
        text: root.tr.text("installAsk")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 15
        font.weight: Font.Medium
        color: Theme.foreground
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        DeliveryCard {
            objectName: "installSame"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            symbol: "macbook.and.iphone"
            tint: Theme.blue
            title: root.tr.text("installSame")
            note: root.tr.text("installSameNote")
            onClicked: root.choose("mac")
        }

        DeliveryCard {
            objectName: "installOther"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            symbol: "iphone.radiowaves.left.and.right"
            tint: Theme.purple
            title: root.tr.text("installOther")
            note: root.tr.text("installOtherNote")
            onClicked: root.choose("iphone")
        }
    }
}
