// state: language-changed
import QtQuick
import Velmora

// The offer to remake the two Shortcuts made for English now that Siri speaks German.
Gallery {
    pageWidth: 560

    GroupBox {
        LanguageSuggestion {}
    }
}
