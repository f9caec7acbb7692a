import QtQuick
import QtQuick.Window
import VorandelGauge

Window {
    id: scene
    property string look

    width: 200
    height: 200
    color: "#efefef"
    visible: true

    GaugeItem {
        objectName: "gauge"
        anchors.centerIn: parent
        width: 160
        height: 160
        look: scene.look
    }
}
