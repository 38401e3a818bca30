import QtQuick

// The install guide at its step 5.
InstallStep {
    step: 4
}
