import QtQuick
import QtQuick.Layouts
import Velmora

// A section of rows: title, a group box of three rows with icons of different widths, a note;
// then a group box of one row, and a long note that wraps.
Gallery {
    pageWidth: 480
    spacing: 8

    SectionTitle {
        text: ModelView.tr.text("sectionMac")
    }

    GroupBox {
        Row {
            RowIcon {
                symbol: "moon.zzz.fill"
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("keepAwake")
                textFormat: Text.PlainText
                color: Theme.foreground
            }

            StatusDot {
                text: ModelView.tr.text("awakeOn")
                ok: Verdict.Yes
            }
        }

        Row {
            RowIcon {
                symbol: "terminal.fill"
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("helpAgentShort")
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
                text: ModelView.tr.text("startAtLoginNote")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.foreground
            }
        }
    }

    Note {
        text: ModelView.tr.text("sleepNote")
    }

    GroupBox {
        Layout.topMargin: 12

        Row {
            RowIcon {
                symbol: "folder"
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("showInFinder")
                textFormat: Text.PlainText
                color: Theme.foreground
            }
        }
    }

    Note {
        text: ModelView.tr.text("confirmRevokeBody") + " " + ModelView.tr.text("replacesNote") + " " + ModelView.tr.text("plainHttp")
    }
}
