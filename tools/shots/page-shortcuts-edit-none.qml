// state: shortcuts-all
import QtQuick
import Velmora

// The edit-bots sheet with nothing chosen: the danger callout, and Save disabled.
Gallery {
    pageWidth: 640
    implicitHeight: 560

    ShortcutsPage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            const row = (page.list.itemAtIndex(3) as ShortcutRow);
            row.editing = true;
            row.sheet.presenter.tick("velmora", false);
            row.sheet.presenter.tick("kitchen", false);
        }
    }
}
