import QtQuick
import QtQuick.Layouts
import Velmora

// The last setup step: takes the Shortcut made last to where the user runs it. Without one it
// offers a Shortcut still waiting to be installed, or a way to make one; with one it asks once
// whether Shortcuts go to this computer or to an iPhone, then shows the chosen target's section.
ColumnLayout {
    id: root

    // The user asked to make a Shortcut: the host opens the Shortcut page.
    signal make

    readonly property TrView tr: ModelView.tr
    readonly property buildValue build: ModelView.build
    readonly property string target: ModelView.prefs.installTarget

    spacing: 28

    InstallStepPresenter {
        id: page
    }

    InstallEmpty {
        visible: !root.build.present
        Layout.fillHeight: true
        page: page
        onMake: root.make()
    }

    StepHeader {
        visible: root.build.present
        symbol: "square.and.arrow.down"
        tint: Tint.phone
        title: root.tr.fmt("installTitle", {name: root.build.name})
    }

    ColumnLayout {
        visible: root.build.present && page.batchOptions.length >= 2
        Layout.alignment: Qt.AlignHCenter
        spacing: 8

        SegmentedPicker {
            objectName: "batch"
            Layout.alignment: Qt.AlignHCenter
            label: root.tr.text("install")
            options: page.batchOptions
            value: root.build.tokenId
            onPicked: value => page.chooseBatch(value)
        }

        Note {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            text: root.tr.fmt("phoneBatch", {n: String(page.batchOptions.length)})
        }
    }

    InstallQuestion {
        visible: root.build.present && root.target === ""
    }

    SegmentedPicker {
        objectName: "target"
        visible: root.build.present && root.target !== ""
        Layout.alignment: Qt.AlignHCenter
        label: root.tr.text("install")
        options: [{value: "mac", label: root.tr.text("installMac")}, {value: "iphone", label: root.tr.text("installPhone")}]
        value: root.target
        onPicked: value => Motion.withAnimation(Motion.snappy, function () {
            ModelView.setInstallTarget(value);
        })
    }

    // The chosen target's section; the one that comes fades in.
    MacInstall {
        id: mac

        objectName: "mac"
        visible: root.build.present && root.target === "mac"
        build: root.build
        onVisibleChanged: root.fadeIn(mac)
    }

    PhoneColumn {
        id: phone

        objectName: "phone"
        visible: root.build.present && root.target === "iphone"
        build: root.build
        page: page
        onVisibleChanged: root.fadeIn(phone)
    }

    NumberAnimation {
        id: fade

        property: "opacity"
        from: 0
        to: 1
        duration: Motion.snappy.duration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Motion.snappy.bezier
    }

    function fadeIn(section: Item) {
        if (!section.visible)
            return;
        fade.stop();
        fade.target = section;
        fade.start();
    }
}
