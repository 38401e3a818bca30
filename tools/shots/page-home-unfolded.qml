// state: home-ready
import QtQuick
import Velmora

// The home page with the long answer unfolded: every line and "showLess".
Gallery {
    id: root

    property int settle: 600

    pageWidth: 720

    // The first shown item of that name.
    function find(item: Item, name: string): Item {
        if (item.objectName === name && item.visible)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.find(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    HomePage {
        id: page
    }

    Timer {
        running: true
        interval: 100
        onTriggered: {
            const fold = root.find(page, "fold");
            if (fold)
                fold.clicked();
            else
                console.warn("no fold");
        }
    }
}
