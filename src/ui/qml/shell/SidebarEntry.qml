import QtQuick
import Velmora

// One entry of the sidebar's list: a page's row, the setup heading or the divider.
Item {
    id: root

    // The roles of ShellPresenter.rows.
    required property string kind
    required property string page
    required property string titleKey
    required property string symbol
    required property int number
    required property bool unlocked
    required property int count
    required property bool current
    required property string marker

    // The row was clicked while enabled.
    signal navigate(string page)

    objectName: "entry-" + (root.kind === "page" ? root.page : root.kind)
    implicitWidth: root.kind === "page" ? row.implicitWidth : root.kind === "heading" ? heading.implicitWidth + 16 : 16
    implicitHeight: root.kind === "page" ? row.implicitHeight : root.kind === "heading" ? heading.implicitHeight + 15 : 17

    RailItem {
        id: row

        objectName: "row"

        anchors.fill: parent
        visible: root.kind === "page"
        enabled: root.unlocked
        page: root.page
        title: ModelView.tr.text(root.titleKey)
        symbol: root.symbol
        number: root.number
        current: root.current
        count: root.count
        marker: root.marker
        onClicked: if (root.unlocked) root.navigate(root.page)
    }

    Text {
        id: heading

        x: 8
        y: 12
        width: parent.width - 16
        visible: root.kind === "heading"
        text: root.kind === "heading" ? ModelView.tr.text(root.titleKey) : ""
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.muted
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        x: 8
        y: 8
        width: parent.width - 16
        height: 1
        visible: root.kind === "divider"
        color: Theme.border
    }
}
