import QtQuick

// The phone guide at its step 1.
PhoneStep {
    step: 0
}
