// state: bots

// The main window on the Shortcut step with two bots.
WindowShot {
    page: "shortcut"
}
