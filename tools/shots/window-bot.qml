// state: key-ok

// The main window on the bot step with an accepted key.
WindowShot {
    page: "bot"
}
