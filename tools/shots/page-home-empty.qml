// state: home-empty
import QtQuick

// The home page set up with nothing asked yet: the empty card, no clear button, and a last-answer
// tile that leads nowhere.
HomeShot {}
