// state: home-ready
import QtQuick

// The home page with the long answer unfolded: every line and "showLess".
HomeShot {
    id: shot

    settle: 600

    // The first shown item of that name.
    function find(item: Item, name: string): Item {
        if (item.objectName === name && item.visible)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = shot.find(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    Timer {
        running: true
        interval: 100
        onTriggered: {
            const fold = shot.find(shot.page, "fold");
            if (fold)
                fold.clicked();
            else
                console.warn("no fold");
        }
    }
}
