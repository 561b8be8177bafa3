// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick

// The application's fonts, loaded once from the resources: every text of the
// interface takes its family from here.
QtObject {
    readonly property FontLoader roboto: FontLoader {
        source: "Roboto-Regular.ttf"
    }
    readonly property FontLoader robotoBold: FontLoader {
        source: "Roboto-Bold.ttf"
    }
    // The monospaced face for figures that must line up.
    readonly property FontLoader robotoMono: FontLoader {
        source: "DejaVuSansMono.ttf"
    }

    // Windows renders points larger than macOS and Linux do; this keeps text the
    // same size on screen everywhere.
    function portableFontPointSize(pointSize: real): real {
        return Qt.platform.os === "windows" ? pointSize * 0.75 : pointSize
    }
}
