import QtQuick

// The install guide at its step 4.
InstallGuideStep {
    step: 3
}
