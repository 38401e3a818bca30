// state: home-usage
import QtQuick

// The home page asking whether usage may be counted.
HomeShot {}
