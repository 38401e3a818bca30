import QtQuick
import QtTest
import Velmora

TestCase {
    id: testCase

    name: "Symbol"
    // Shown, so that its views take input and are laid out (a TestCase is hidden by default).
    visible: true
    when: windowShown
    width: 500
    height: 400

    Component {
        id: symbol

        Symbol {
            name: "info.circle"
        }
    }

    function test_knownNameDrawsItsGlyph() {
        const s = createTemporaryObject(symbol, testCase, {size: 13});
        compare(s.glyph, "\ue88f");
        verify(s.implicitWidth > 13);
    }

    function test_unknownNameDrawsAPlaceholder() {
        ignoreWarning(/Unknown symbol "not.a.symbol"/);
        const s = createTemporaryObject(symbol, testCase, {name: "not.a.symbol"});
        compare(s.glyph, "");
        const image = grabImage(s);
        // The frame of the placeholder is drawn in the symbol's colour.
        verify(image.pixel(s.width / 2, (s.height - s.size) / 2 + 0.5).a > 0);
    }
}
