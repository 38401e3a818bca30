pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The settings page's explanations as their information buttons show them, every popover open:
// this computer's switches (the usage counts with their link), the release check, the app icon
// and the reset row.
Gallery {
    pageWidth: 640

    Grid {
        columns: 2
        columnSpacing: 20
        rowSpacing: 0

        Repeater {
            model: [
                {title: "startAtLogin", note: "startAtLoginNote", link: ""},
                {title: "showMenuBar", note: "showMenuBarNote", link: ""},
                {title: "keepAwake", note: "keepAwakeNote", link: ""},
                {title: "usageShare", note: "usageShareNote", link: "usageWhatsSent"},
                {title: "updateCheck", note: "updateCheckNote", link: ""},
                {title: "appIcon", note: "appIconNote", link: ""},
                {title: "resetTitle", note: "resetNote", link: ""}
            ]

            Item {
                id: cell

                required property var modelData

                width: 310
                height: 140

                InfoButton {
                    x: (cell.width - width) / 2
                    open: true
                    label: ModelView.tr.text(cell.modelData.title)
                    text: ModelView.tr.text(cell.modelData.note)
                    linkTitle: cell.modelData.link !== "" ? ModelView.tr.text(cell.modelData.link) : ""
                    linkUrl: Links.privacyURL
                }
            }
        }
    }
}
