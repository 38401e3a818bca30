import QtQuick
import QtQuick.Layouts
import Velmora

// A section of rows: title, a group box of three rows with icons of different widths, a note;
// then a group box of one row, and a long note that wraps.
Gallery {
    pageWidth: 480
    spacing: 8

    SectionTitle {
        text: ModelView.tr.t("sectionMac")
    }

    GroupBox {
        Row {
            RowIcon {
                symbol: "moon.zzz.fill"
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.t("keepAwake")
                textFormat: Text.PlainText
                color: Theme.foreground
            }

            StatusDot {
                text: ModelView.tr.t("awakeOn")
                ok: Verdict.Yes
            }
        }

        Row {
            RowIcon {
                symbol: "terminal.fill"
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.t("helpAgentShort")
                textFormat: Text.PlainText
                color: Theme.foreground
            }
        }

        Row {
            RowIcon {
                symbol: "key"
                color: Theme.destructive
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.t("startAtLoginNote")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.foreground
            }
        }
    }

    Note {
        text: ModelView.tr.t("sleepNote")
    }

    GroupBox {
        Layout.topMargin: 12

        Row {
            RowIcon {
                symbol: "folder"
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.t("showInFinder")
                textFormat: Text.PlainText
                color: Theme.foreground
            }
        }
    }

    Note {
        text: ModelView.tr.t("confirmRevokeBody") + " " + ModelView.tr.t("replacesNote") + " " + ModelView.tr.t("plainHttp")
    }
}
