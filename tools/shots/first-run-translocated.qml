// state: translocated
import Velmora

// The notices of a program started translocated: the danger callout alone.
Gallery {
    pageWidth: 600

    FirstRunNotices {}
}
