// state: first-start
import Velmora

// The API-key page in the state "first-start".
Gallery {
    pageWidth: 600

    AccountStep {}
}
