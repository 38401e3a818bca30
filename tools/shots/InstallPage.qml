import QtQuick
import QtQuick.Layouts
import Velmora

// The install page on a page of the given height, after the model was asked to show a Shortcut
// (`tokenId`, none for ""), the install target was set (`target`, none for "") and the page's
// card named `press` was pressed ("" for none).
Gallery {
    id: root

    property string tokenId: ""
    property string target: ""
    property string press: ""
    property real pageHeight: 0
    property int settle: 600

    pageWidth: 560

    function find(item: Item, name: string): Item {
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.find(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    Component.onCompleted: {
        if (root.tokenId !== "")
            ModelView.install(root.tokenId);
        if (root.target !== "")
            ModelView.setInstallTarget(root.target);
        if (root.press !== "")
            pressLater.start();
    }

    Timer {
        id: pressLater

        interval: 100
        onTriggered: {
            const card = root.find(page, root.press);
            if (card)
                card.clicked();
            else
                console.warn("no card", root.press);
        }
    }

    InstallStep {
        id: page

        Layout.fillWidth: true
        Layout.preferredHeight: root.pageHeight > 0 ? root.pageHeight : implicitHeight
    }
}
