import QtQuick

// The install guide at its step 4.
InstallStep {
    step: 3
}
