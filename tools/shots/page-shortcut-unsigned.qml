// state: no-signer
import QtQuick
import Velmora

// The Shortcut page where nothing can sign: the notice under the make button.
Gallery {
    pageWidth: 560

    ShortcutStep {}
}
