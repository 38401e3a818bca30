import QtQuick

// The install guide at its step 3.
InstallStep {
    step: 2
}
