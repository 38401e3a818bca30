import QtQuick

// The install guide at its step 1.
InstallStep {
    step: 0
}
