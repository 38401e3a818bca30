pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// A large bold title from a template in which "{bot}" and "{siri}" become the bot service's
// avatar with "Vare Zid" and the Siri orb with "Siri", on one line on the text's baseline. When
// that line is wider than the title, it becomes one wrapping text with the names as words
// ("Vare Zid" never broken). Read as one heading.
Item {
    id: root

    // The title, already in the interface language, with its tokens.
    required property string template
    // The font size; the pictures and the gaps beside them scale with it.
    required property real size

    // The single line fits the width offered.
    readonly property bool oneLine: line.implicitWidth <= root.width

    implicitWidth: line.implicitWidth
    implicitHeight: root.oneLine ? line.implicitHeight : wrapped.implicitHeight
    Layout.fillWidth: true
    Accessible.role: Accessible.Heading
    Accessible.name: rules.label

    HeroRules {
        id: rules

        title: root.template
        size: root.size
        botName: ModelView.tr.text("Vare\u00a0Zid")
        siriName: ModelView.tr.text("Siri")
    }

    // The title's font, for the metrics and every text below.
    Text {
        id: probe

        visible: false
        font.pixelSize: root.size
        font.bold: true
        font.letterSpacing: -0.2
    }

    RowLayout {
        id: line

        objectName: "line"
        visible: root.oneLine
        spacing: 0
        Accessible.ignored: true

        Repeater {
            model: rules.parts

            Item {
                id: part

                required property var modelData
                readonly property bool pictured: part.modelData.kind !== "text"
                // How far the picture reaches above the baseline beyond the text's ascent.
                readonly property real rise: part.pictured ? Math.max(0, rules.lift + rules.pictureSide / 2
                                                                          - word.baselineOffset) : 0

                // Parts of other scripts fall back to other fonts: each sits on the line's baseline.
                Layout.alignment: Qt.AlignBaseline
                implicitWidth: (part.pictured ? rules.pictureSide + rules.gap : 0) + word.implicitWidth
                implicitHeight: part.rise + word.implicitHeight
                baselineOffset: part.rise + word.baselineOffset

                BotAvatar {
                    visible: part.modelData.kind === "bot"
                    y: part.baselineOffset - rules.lift - height / 2
                    size: rules.pictureSide
                }

                SiriOrb {
                    visible: part.modelData.kind === "siri"
                    y: part.baselineOffset - rules.lift - height / 2
                    size: rules.pictureSide
                }

                Text {
                    id: word

                    x: part.pictured ? rules.pictureSide + rules.gap : 0
                    y: part.rise
                    text: part.modelData.kind === "bot" ? "Vare Zid" : part.modelData.kind === "siri" ? "Siri"
                                                                                                    : part.modelData.text
                    textFormat: Text.PlainText
                    font: probe.font
                    color: Theme.foreground
                }
            }
        }
    }

    Text {
        id: wrapped

        objectName: "wrapped"
        visible: !root.oneLine
        width: root.width
        text: rules.wrapped
        textFormat: Text.PlainText
        font: probe.font
        color: Theme.foreground
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
