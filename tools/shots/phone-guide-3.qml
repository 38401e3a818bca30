import QtQuick

// The phone guide at its step 3.
PhoneStep {
    step: 2
}
