// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Fonts

TestCase {
    name: "Fonts"

    function test_fonts_load_from_the_resources_data() {
        return [
            { tag: "roboto", loader: Fonts.roboto, family: "Roboto" },
            { tag: "robotoBold", loader: Fonts.robotoBold, family: "Roboto" },
            { tag: "robotoMono", loader: Fonts.robotoMono, family: "DejaVu Sans Mono" },
        ]
    }

    function test_fonts_load_from_the_resources(data) {
        tryCompare(data.loader, "status", FontLoader.Ready)
        compare(data.loader.font.family, data.family)
    }

    function test_bold_face_is_bold() {
        tryCompare(Fonts.robotoBold, "status", FontLoader.Ready)
        compare(Fonts.robotoBold.font.weight, Font.Bold)
    }

    function test_point_sizes_are_unchanged_here() {
        compare(Fonts.portableFontPointSize(12), 12)
        compare(Fonts.portableFontPointSize(10.5), 10.5)
    }
}
