import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    name: "Theme"

    function cleanup() {
        Harness.reset();
    }

    function test_followsTheModelsAppearance() {
        Harness.startModel();
        compare(Theme.dark, false);
        compare(Theme.primary, Qt.color("#007aff"));
        // The model hears of the desktop's change on a later turn of the event loop.
        Harness.setDesktopDark(true);
        tryCompare(Theme, "dark", true);
        compare(Theme.primary, Qt.color("#0a84ff"));
        Harness.setDesktopDark(false);
        tryCompare(Theme, "dark", false);
    }

    function test_aModelOverTheGatewayHostShowsItsAppearanceToo() {
        Harness.startModel(false);
        compare(Theme.dark, false);
        Harness.setDesktopDark(true);
        tryCompare(Theme, "dark", true);
    }

    function test_tintsRunTopToBottom() {
        compare(Tint.account.length, 2);
        compare(Tint.account[0], Qt.color("#38bdf8"));
        compare(Tint.phone[1], Qt.color("#3f3f46"));
    }
}
