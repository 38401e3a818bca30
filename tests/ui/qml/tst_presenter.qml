import QtQuick
import QtTest
import Velmora
import VelmoraTest

// A page's presenter made in QML: its view state binds, its task follows the model, and a page
// gone before the model answered hears nothing.
TestCase {
    id: testCase

    name: "Presenter"
    when: windowShown

    Component {
        id: card

        Item {
            property alias presenter: presenter
            property alias note: note

            StayInTouchPresenter {
                id: presenter
            }

            Text {
                id: note

                text: ModelView.tr.text(presenter.noteKey)
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_aRequestShowsItsPhaseAndOutcome() {
        Harness.startModel();
        const page = createTemporaryObject(card, testCase);
        compare(page.note.text, ModelView.tr.text("emailNote"));
        page.presenter.email = " me@example.org ";
        verify(page.presenter.canSend);
        Harness.hold("subscribe");
        page.presenter.send();
        verify(page.presenter.sending);
        verify(!page.presenter.canSend);
        Harness.release("subscribe");
        tryCompare(page.presenter, "sending", false);
        compare(page.note.text, ModelView.tr.text("emailSent"));
        Harness.setLanguage("de");
        compare(page.note.text, ModelView.tr.text("emailSent"));
    }

    function test_aPageGoneBeforeTheAnswerHearsNothing() {
        Harness.startModel();
        const page = createTemporaryObject(card, testCase);
        page.presenter.email = "me@example.org";
        Harness.hold("subscribe");
        page.presenter.send();
        page.destroy();
        wait(0);
        Harness.release("subscribe");
        wait(20);
    }
}
