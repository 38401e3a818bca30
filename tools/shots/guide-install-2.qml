import QtQuick

// The install guide at its step 2.
InstallGuideStep {
    step: 1
}
