// state: key-saved
import Velmora

// The API-key page in the state "key-saved".
Gallery {
    pageWidth: 600

    AccountStep {}
}
