// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Controls

TestCase {
    id: testCase

    name: "LevelMeters"
    width: 400
    height: 300
    visible: true
    when: windowShown

    // The owner's model value: the meters must leave it alone.
    property real modelGain: 0.5

    HorizontalLevelMeter {
        id: horizontal
        x: 10
        y: 10
        width: 200
        gain: testCase.modelGain
    }

    TrackLevelMeter {
        id: vertical
        x: 300
        y: 10
        height: 150
        text: "IN"
        gain: testCase.modelGain
    }

    SignalSpy {
        id: horizontalSpy
        target: horizontal
        signalName: "gainUpdated"
    }

    SignalSpy {
        id: verticalSpy
        target: vertical
        signalName: "gainUpdated"
    }

    Component {
        id: indicatorComponent

        LevelIndicator {
            width: 100
            height: 6
        }
    }

    function init() {
        horizontalSpy.clear()
        verticalSpy.clear()
    }

    function test_horizontal_slider_reports_gain_without_writing_it() {
        const slider = findChild(horizontal, "slider")
        compare(slider.width, 200)
        mousePress(slider, 49, 5)
        mouseMove(slider, 149, 5, -1, Qt.LeftButton)
        mouseMove(slider, 500, 5, -1, Qt.LeftButton)   // beyond the end: full gain
        mouseRelease(slider, 500, 5)
        compare(horizontalSpy.count, 3)
        fuzzyCompare(horizontalSpy.signalArguments[0][0], 50 / 200, 1e-9)
        fuzzyCompare(horizontalSpy.signalArguments[1][0], 150 / 200, 1e-9)
        compare(horizontalSpy.signalArguments[2][0], 1)
        compare(horizontal.gain, 0.5)
        // Still bound: a new model value shows.
        testCase.modelGain = 0.25
        compare(horizontal.gain, 0.25)
        testCase.modelGain = 0.5
    }

    // A press keeps the gain; a drag moves it 0.5 dB a pixel, 0.1 dB with Shift,
    // from where it was (normalised: 60 dB in all).
    function test_track_slider_drags_the_gain_in_fine_steps_without_writing_it() {
        const slider = findChild(vertical, "slider")
        mousePress(slider, 5, 10)
        compare(verticalSpy.count, 0)
        mouseMove(slider, 5, 30, -1, Qt.LeftButton)    // 20 pixels down
        fuzzyCompare(verticalSpy.signalArguments[0][0], 0.5 - 10 / 60, 1e-9)
        mouseMove(slider, 5, 1000, -1, Qt.LeftButton)  // far down: no gain
        mouseRelease(slider, 5, 1000)
        compare(verticalSpy.signalArguments[1][0], 0)
        compare(vertical.gain, 0.5)
        // Begun with Shift held: 20 pixels up, finely.
        mousePress(slider, 5, 30, Qt.LeftButton, Qt.ShiftModifier)
        mouseMove(slider, 5, 10, -1, Qt.LeftButton)
        mouseRelease(slider, 5, 10, Qt.LeftButton, Qt.ShiftModifier)
        fuzzyCompare(verticalSpy.signalArguments[2][0], 0.5 + 2 / 60, 1e-9)
    }

    function test_scale_labels() {
        const labels = meter => {
            const texts = []
            const visit = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "scaleLabel" && child.visible)
                        texts.push(child.text)
                    visit(child)
                }
            }
            visit(meter)
            return texts
        }
        compare(labels(horizontal), ["60", "48", "36", "24", "12", "0"])
        compare(labels(vertical), ["0", "12", "24", "36", "48", "60"])
    }

    function test_second_channel_only_for_stereo() {
        // A full right channel is red; the left one is silent.
        const hasRed = () => {
            const image = grabImage(horizontal)
            for (let x = 0; x < image.width; x += 4) {
                for (let y = 0; y < image.height; ++y) {
                    if (Qt.colorEqual(image.pixel(x, y), "#ff6e6e"))
                        return true
                }
            }
            return false
        }
        horizontal.rightAvg = 1
        horizontal.rightPeak = 1
        horizontal.channelCount = 1
        verify(!hasRed())
        horizontal.channelCount = 2
        verify(hasRed())
        horizontal.rightAvg = 0
        horizontal.rightPeak = 0
    }

    function test_colour_by_peak_data() {
        return [
            { tag: "0.84", peak: 0.84, color: "#54cd7a" },
            { tag: "0.85", peak: 0.85, color: "#ffdd5c" },
            { tag: "0.94", peak: 0.94, color: "#ffdd5c" },
            { tag: "0.95", peak: 0.95, color: "#ff6e6e" },
        ]
    }

    function test_colour_by_peak(data) {
        const indicator = createTemporaryObject(indicatorComponent, testCase,
                                                { avgLevel: 0.5, peakLevel: data.peak })
        const image = grabImage(indicator)
        // The average fills the bar; the peak is a one-pixel line; beyond it, nothing.
        verify(Qt.colorEqual(image.pixel(10, 3), data.color), "average " + image.pixel(10, 3))
        verify(Qt.colorEqual(image.pixel(Math.round(data.peak * 100) - 1, 3), data.color), "peak")
        verify(Qt.colorEqual(image.pixel(Math.round(data.peak * 100) - 3, 3), "#18171c"), "gap")
        verify(Qt.colorEqual(image.pixel(99, 3), "#18171c"), "end")
    }
}
