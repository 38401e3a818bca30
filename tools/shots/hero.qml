import QtQuick
import QtQuick.Layouts
import Velmora

// The hero title on one line with its pictures, the same wrapped in a narrow column, and a few
// templates: tokens at both ends, two orbs together, near misses left as text.
Gallery {
    pageWidth: 560
    spacing: 10

    Caption {
        text: "heroTitle at 22, wide"
    }

    Hero {
        template: ModelView.tr.text("heroTitle")
        size: 22
    }

    Caption {
        text: "heroTitle at 22 in 150 wide: wrapped, the name unbroken"
    }

    Hero {
        Layout.fillWidth: false
        Layout.preferredWidth: 150
        template: ModelView.tr.text("heroTitle")
        size: 22
    }

    Caption {
        text: "{bot} to {siri}{siri} at 30; near misses at 16"
    }

    Hero {
        template: "{bot} to {siri}{siri}"
        size: 30
    }

    Hero {
        template: "{Bot} { bot } {robot} {{bot}} {siri"
        size: 16
    }
}
