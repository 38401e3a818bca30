// state: key-ok
import Velmora

// The API-key page in the state "key-ok".
Gallery {
    pageWidth: 600

    AccountStep {}
}
