// state: first-start

// The main window on the API-key step at the first start.
WindowShot {
    page: "account"
}
