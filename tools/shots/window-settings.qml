// state: home

// The main window on the settings page.
WindowShot {
    page: "settings"
}
