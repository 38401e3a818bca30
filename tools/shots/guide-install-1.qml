import QtQuick

// The install guide at its step 1.
InstallGuideStep {
    step: 0
}
