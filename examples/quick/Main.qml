import QtQuick
import QtQuick.Controls
import QtQuick.Window
import VorandelGauge

// Gauges whose needles follow the slider; Sweep moves the slider from end to end and back.
Window {
    id: window

    property list<string> looks

    width: 720
    height: 400
    visible: true
    title: "GaugeItem"
    color: "#efefef"

    Column {
        anchors.centerIn: parent
        spacing: 16

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24

            Repeater {
                model: window.looks

                Column {
                    required property string modelData
                    spacing: 4

                    // One and a half times the look's own size: the gauge is drawn anew for any size.
                    GaugeItem {
                        id: gauge
                        look: parent.modelData
                        value: slider.value
                        width: implicitWidth * 1.5
                        height: implicitHeight * 1.5
                    }
                    Text {
                        width: Math.max(gauge.width, 200)
                        visible: gauge.error !== ""
                        text: gauge.error
                        color: "#a00000"
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            Slider {
                id: slider
                anchors.verticalCenter: parent.verticalCenter
                width: 360
                from: 0
                to: 100
                value: 42
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                text: slider.value.toFixed(1)
            }
            Button {
                id: sweep
                anchors.verticalCenter: parent.verticalCenter
                text: "Sweep"
                checkable: true
            }
        }
    }

    SequentialAnimation {
        running: sweep.checked
        loops: Animation.Infinite

        NumberAnimation { target: slider; property: "value"; to: slider.to; duration: 1500; easing.type: Easing.InOutSine }
        NumberAnimation { target: slider; property: "value"; to: slider.from; duration: 1500; easing.type: Easing.InOutSine }
    }
}
