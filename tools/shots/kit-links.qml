import QtQuick
import QtQuick.Layouts
import Velmora

// Icon buttons, the more menu, a danger link and quiet links with and without a symbol.
Gallery {
    RowLayout {
        spacing: 8

        IconButton {
            symbol: "pencil"
            help: ModelView.tr.t("rename")
        }

        IconButton {
            symbol: "trash"
            help: ModelView.tr.t("removeBot")
            destructiveHover: true
        }

        IconButton {
            symbol: "chevron.left"
            help: ModelView.tr.t("guidePrev")
        }

        MoreMenu {
            help: ModelView.tr.t("more")

            MenuEntry {
                text: ModelView.tr.t("showInFinder")
            }

            MenuRule {}

            MenuEntry {
                text: ModelView.tr.t("revoke")
                destructive: true
            }
        }
    }

    RowLayout {
        spacing: 16

        DangerLink {
            title: ModelView.tr.t("removeKey")
        }

        QuietLink {
            title: ModelView.tr.t("apiKeyCreate")
            symbol: "arrow.up.right"
        }

        QuietLink {
            title: ModelView.tr.t("privacyMore")
        }
    }
}
