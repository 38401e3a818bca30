import QtQuick
import Velmora

// The main window's content at the window's default size, on a page.
RootView {
    id: root

    // The page to show; "": the one the model's launch chose.
    property string page: ""

    width: 1060
    height: 760
    Component.onCompleted: if (root.page !== "") root.go(root.page)
}
