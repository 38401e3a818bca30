// state: home
import QtQuick
import Velmora

// The main window with three toasts over the home page: a success, a piece of information and a
// long error that wraps.
WindowShot {
    page: "home"
    Component.onCompleted: {
        ModelView.toast(ModelView.tr.text("saved"), "success");
        ModelView.toast(ModelView.tr.text("copied"), "info");
        ModelView.toast(ModelView.tr.text("errors.created-new") + " " + ModelView.tr.text("errors.created-new"), "error");
    }
}
