// state: home

// The main window on the Shortcuts page.
WindowShot {
    page: "shortcuts"
}
