// state: bots
import QtQuick
import QtQuick.Layouts
import Velmora

// The Shortcut page for several bots (an entry Shortcut), as a draft from another page asks, with
// the options open.
Gallery {
    id: root

    pageWidth: 560

    Loader {
        id: page

        Layout.fillWidth: true
        active: false

        sourceComponent: ShortcutStep {}
        onLoaded: {
            const more = root.findOptions(page.item);
            if (more)
                more.toggled(true);
        }
    }

    function findOptions(item: Item): Item {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child instanceof Disclosure)
                return child;
        }
        return null;
    }

    Component.onCompleted: {
        ModelView.setDraft("", "", true, "", false);
        page.active = true;
    }
}
