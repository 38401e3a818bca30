import QtQuick

// The phone guide at its step 4.
PhoneStep {
    step: 3
}
