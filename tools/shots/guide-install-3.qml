import QtQuick

// The install guide at its step 3.
InstallGuideStep {
    step: 2
}
