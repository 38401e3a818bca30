// state: shortcut

// The main window on the install step with a Shortcut made.
WindowShot {
    page: "install"
}
