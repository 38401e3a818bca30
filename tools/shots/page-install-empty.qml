// state: bots
import QtQuick

// The install page with nothing made yet.
InstallPage {
    pageHeight: 420
}
