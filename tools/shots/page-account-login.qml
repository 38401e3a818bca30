// state: key-login
import Velmora

// The API-key page in the state "key-login".
Gallery {
    pageWidth: 600

    AccountStep {}
}
