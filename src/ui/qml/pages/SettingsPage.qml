import QtQuick
import QtQuick.Layouts
import Velmora

// The settings: the languages (Siri's, the phone's, the interface's), this computer (start at
// login, the tray icon, keeping awake, usage counts, the earlier version's import), the appearance
// and app icon, and about (version, release checks, a newer release, the gateway's address); then
// what closing the window does, and the reset of everything.
ColumnLayout {
    id: root

    // The page's rules, for tests and shots.
    readonly property alias presenter: settings

    // The window moves to another page.
    signal navigate(string page)

    spacing: 28

    SettingsPresenter {
        id: settings
    }

    ColumnLayout {
        objectName: "sectionLanguages"
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: ModelView.tr.text("sectionLanguages")
        }

        GroupBox {
            PickerRow {
                objectName: "siriLang"
                label: ModelView.tr.text("defaultLang")
                symbol: "homepod"
                options: settings.siriOptions
                value: ModelView.snapshot.siriLang
                onPicked: value => ModelView.setSiriLang(value)
            }

            PickerRow {
                objectName: "phoneLang"
                label: ModelView.tr.text("phoneLang")
                symbol: "iphone"
                options: settings.languageOptions
                value: ModelView.snapshot.phoneLang
                onPicked: value => ModelView.setPhoneLang(value)
            }

            PickerRow {
                objectName: "pageLanguage"
                label: ModelView.tr.text("pageLanguage")
                symbol: "globe"
                options: settings.languageOptions
                value: ModelView.tr.lang
                onPicked: value => ModelView.setUiLang(value)
            }
        }

        LanguageSuggestion {}
    }

    ColumnLayout {
        objectName: "sectionMac"
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: ModelView.tr.text("sectionMac")
        }

        GroupBox {
            SwitchRow {
                objectName: "startAtLogin"
                title: ModelView.tr.text("startAtLogin")
                note: ModelView.tr.text("startAtLoginNote")
                symbol: "power"
                on: settings.loginOn
                onToggled: on => ModelView.setLoginItem(on)
            }

            SwitchRow {
                objectName: "showMenuBar"
                title: ModelView.tr.text("showMenuBar")
                note: ModelView.tr.text("showMenuBarNote")
                symbol: "menubar.rectangle"
                on: ModelView.prefs.showMenuBar
                onToggled: on => ModelView.setShowMenuBar(on)
            }

            SwitchRow {
                objectName: "keepAwake"
                title: ModelView.tr.text("keepAwake")
                note: ModelView.tr.text("keepAwakeNote")
                symbol: "cup.and.saucer"
                on: ModelView.prefs.keepAwake
                onToggled: on => ModelView.setKeepAwake(on)
            }

            SwitchRow {
                objectName: "usageShare"
                title: ModelView.tr.text("usageShare")
                note: ModelView.tr.text("usageShareNote")
                linkTitle: ModelView.tr.text("usageWhatsSent")
                linkUrl: Links.privacyURL
                symbol: "chart.bar"
                on: ModelView.snapshot.usageCounts
                onToggled: on => ModelView.setUsageCounts(on)
            }
        }

        LoginItemNotes {}

        GroupBox {
            objectName: "importGroup"
            visible: ModelView.canImport

            Row {
                RowIcon {
                    symbol: "tray.and.arrow.down"
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 2

                    Text {
                        Layout.fillWidth: true
                        text: ModelView.tr.text("importSettings")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.foreground
                        wrapMode: Text.Wrap
                    }

                    Text {
                        Layout.fillWidth: true
                        text: ModelView.tr.fmt("importSettingsNote", {
                            folder: ModelView.legacyFolderName
                        })
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                }

                Item {
                    Layout.minimumWidth: 12
                }

                ActionButton {
                    objectName: "importButton"
                    text: ModelView.tr.text("importButton")
                    enabled: settings.importEnabled
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: ModelView.reviewImport()
                    onClicked: ModelView.reviewImport()
                }
            }
        }
    }

    ColumnLayout {
        objectName: "sectionTheme"
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: ModelView.tr.text("theme")
        }

        GroupBox {
            Row {
                RowIcon {
                    symbol: "circle.lefthalf.filled"
                }

                Text {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: ModelView.tr.text("theme")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.foreground
                    elide: Text.ElideRight
                }

                Item {
                    Layout.minimumWidth: 12
                }

                SegmentedPicker {
                    objectName: "appearance"
                    label: ModelView.tr.text("theme")
                    options: settings.appearanceOptions
                    value: ModelView.prefs.appearance
                    onPicked: value => ModelView.setAppearance(value)
                }
            }

            Row {
                RowIcon {
                    symbol: "paintbrush"
                }

                InlineInfo {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    label: Text {
                        text: ModelView.tr.text("appIcon")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.foreground
                        wrapMode: Text.Wrap
                    }
                    info: InfoButton {
                        label: ModelView.tr.text("appIcon")
                        text: ModelView.tr.text("appIconNote")
                    }
                }

                Item {
                    Layout.minimumWidth: 12
                }

                AppIconPicker {
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                }
            }
        }
    }

    ColumnLayout {
        objectName: "sectionAbout"
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: ModelView.tr.text("sectionAbout")
        }

        GroupBox {
            Row {
                RowIcon {
                    symbol: "info.circle"
                }

                Text {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: ModelView.tr.text("aboutVersion")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.foreground
                    elide: Text.ElideRight
                }

                Item {
                    Layout.minimumWidth: 12
                }

                TextEdit {
                    objectName: "version"
                    text: ModelView.appVersion
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font.pixelSize: 13
                    color: Theme.muted
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                }
            }

            SwitchRow {
                objectName: "updateCheck"
                title: ModelView.tr.text("updateCheck")
                note: ModelView.tr.text("updateCheckNote")
                symbol: "arrow.down.circle"
                on: ModelView.snapshot.updateCheck
                onToggled: on => ModelView.setUpdateCheck(on)
            }

            Row {
                objectName: "updateRow"
                visible: settings.showsUpdate

                RowIcon {
                    symbol: "sparkles"
                }

                Text {
                    objectName: "updateText"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: ModelView.tr.fmt("updateAvailable", {
                        version: ModelView.update.version
                    })
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.foreground
                    wrapMode: Text.Wrap
                }

                Item {
                    Layout.minimumWidth: 12
                }

                ActionButton {
                    objectName: "updateDownload"
                    text: ModelView.tr.text("updateDownload")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: ModelView.openUpdate()
                    onClicked: ModelView.openUpdate()
                }
            }

            Row {
                RowIcon {
                    symbol: "network"
                }

                Text {
                    text: ModelView.tr.text("aboutAddress")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.foreground
                }

                Item {
                    Layout.minimumWidth: 12
                    Layout.fillWidth: true
                }

                Text {
                    objectName: "address"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    Layout.minimumWidth: 0
                    text: ModelView.snapshot.gatewayURL
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.muted
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignRight
                }

                CopyButton {
                    objectName: "copyAddress"
                    copyText: ModelView.snapshot.gatewayURL
                }
            }
        }
    }

    Note {
        objectName: "windowNote"
        text: ModelView.windowNote
    }

    ResetRow {}
}
