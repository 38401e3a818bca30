pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The page column's content: the page of ModelView.page in a scroll view of its own. The setup
// steps share one scroll view, so moving between them keeps it and plays the step slide inside;
// any other change makes a new one (cross-fading under an animated page change), so each full
// page opens at its top.
Item {
    id: root

    // The window's rules.
    required property ShellPresenter shell
    // Pages show (the model has launched); until then nothing does.
    property bool active: true
    // The direction of the last page change, set by the root view before the change.
    property real dir: 1
    // The scroll view of the page shown.
    readonly property PageScroll scroll: pages.current as PageScroll

    // A page asked for another page; the root view decides where it lands.
    signal navigate(string page)

    // A step view built at visit count `visit` is done: the window moves to the next step, unless
    // it shows another page now or was navigated since (a late callback moves nothing).
    function advance(step: string, visit: int) {
        const next = root.shell.advance(step, visit);
        if (next !== "")
            root.navigate(next);
    }

    Swap {
        id: pages

        anchors.fill: parent
        fill: true
        key: root.active ? root.shell.hostKey : ""
        delegate: scrollMaker
    }

    Component {
        id: scrollMaker

        PageScroll {
            shell: root.shell
            dir: root.dir
            onNavigate: page => root.navigate(page)
            onStepFinished: (step, visit) => root.advance(step, visit)
        }
    }
}
