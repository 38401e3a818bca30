import QtQuick

// The install guide at its step 5.
InstallGuideStep {
    step: 4
}
