import QtQuick
import QtQuick.Layouts
import Velmora

// Icon buttons, the more menu, a danger link and quiet links with and without a symbol.
Gallery {
    RowLayout {
        spacing: 8

        IconButton {
            symbol: "pencil"
            help: ModelView.tr.text("rename")
        }

        IconButton {
            symbol: "trash"
            help: ModelView.tr.text("removeBot")
            destructiveHover: true
        }

        IconButton {
            symbol: "chevron.left"
            help: ModelView.tr.text("guidePrev")
        }

        MoreMenu {
            help: ModelView.tr.text("more")

            MenuEntry {
                text: ModelView.tr.text("showInFinder")
            }

            MenuRule {}

            MenuEntry {
                text: ModelView.tr.text("revoke")
                destructive: true
            }
        }
    }

    RowLayout {
        spacing: 16

        DangerLink {
            title: ModelView.tr.text("removeKey")
        }

        QuietLink {
            title: ModelView.tr.text("apiKeyCreate")
            symbol: "arrow.up.right"
        }

        QuietLink {
            title: ModelView.tr.text("privacyMore")
        }
    }
}
