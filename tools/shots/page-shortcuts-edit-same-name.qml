// state: shortcuts-all
import QtQuick
import Velmora

// The edit-bots sheet with two chosen bots of one name: a warning for each, as only their
// numbers can pick them.
Gallery {
    pageWidth: 640
    implicitHeight: 640
    // The chooser's word lists are built on a worker before the warnings can show.
    property int settle: 2000

    ShortcutsPage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            const row = (page.list.itemAtIndex(3) as ShortcutRow);
            row.editing = true;
            row.sheet.presenter.tick("kitchen-2", true);
        }
    }
}
