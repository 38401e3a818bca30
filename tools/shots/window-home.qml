// state: home

// The main window on the home page, set up.
WindowShot {
    page: "home"
}
