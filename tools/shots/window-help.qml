// state: home

// The main window on the help page.
WindowShot {
    page: "help"
}
