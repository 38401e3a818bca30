import QtQuick

// The phone guide at its step 2.
PhoneStep {
    step: 1
}
