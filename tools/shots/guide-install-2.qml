import QtQuick

// The install guide at its step 2.
InstallStep {
    step: 1
}
