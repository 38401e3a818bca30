// state: moved-elsewhere
import Velmora

// The notices over every page: the request to move the program, and the import card over an
// earlier version's folder with the one Shortcut that may be kept.
Gallery {
    pageWidth: 600

    FirstRunNotices {}
}
