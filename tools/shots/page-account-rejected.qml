// state: key-rejected
import Velmora

// The API-key page in the state "key-rejected".
Gallery {
    pageWidth: 600

    AccountStep {}
}
