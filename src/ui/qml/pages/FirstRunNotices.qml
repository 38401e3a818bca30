import QtQuick
import QtQuick.Layouts
import Velmora

// The notices over every page: a request to move the program into the applications folder when
// it runs from elsewhere, and the offer to import the earlier version's folder.
ColumnLayout {
    id: root

    spacing: 12

    FirstRunPresenter {
        id: notices
    }

    Callout {
        objectName: "placement"
        visible: notices.placementKey !== ""
        style: notices.placementStyle
        title: ModelView.tr.text("moveTitle")
        text: notices.placementKey !== "" ? ModelView.tr.text(notices.placementKey) : ""
    }

    ImportCard {
        objectName: "importCard"
        visible: ModelView.offersImport && ModelView.legacy.present
    }
}
