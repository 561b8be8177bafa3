// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtTest
import Marnic.ViewModels

// The chapter track with real clicks, drags and keys against the real project
// view model: what each gesture leaves in the model, and where the timeline
// places the guide line.
TestCase {
    id: testCase

    name: "ChapterTrack"
    width: 800
    height: 120
    visible: true
    when: windowShown

    readonly property real pps: 24
    property Item area: null

    SignalSpy {
        id: guideSpy
        target: Timeline
        signalName: "guideChanged"
    }

    function init() {
        Project.resetProject()
        const component = Qt.createComponent("qrc:/Tracks/ChapterMarkerArea.qml")
        verify(component.status === Component.Ready, component.errorString())
        area = createTemporaryObject(component, testCase, { pixelsPerSecond: pps, width: 800 })
        verify(area !== null)
        compare(area.height, 39)
        guideSpy.clear()
    }

    function chapterList() {
        const list = findChild(area, "chapterList")
        verify(list !== null)
        return list
    }

    // The markers from left to right.
    function markers() {
        const found = []
        for (let i = 0; i < area.children.length; ++i) {
            if (area.children[i].objectName === "chapterMarker")
                found.push(area.children[i])
        }
        return found.sort((a, b) => a.x - b.x)
    }

    // The guide positions placed so far, with their released flags (a released
    // guide is no longer shown).
    function guideReports() {
        const reports = []
        for (let i = 0; i < guideSpy.count; ++i)
            reports.push([guideSpy.signalArguments[i][0], !guideSpy.signalArguments[i][1]])
        return reports
    }

    // A new chapter opens its title for editing, all of it selected; Return keeps
    // it unless the test goes on editing.
    function addChapterAt(seconds, keepEditing) {
        const count = chapterList().numberOfChapters
        mouseClick(area, seconds * pps, 30, Qt.LeftButton, Qt.ControlModifier)
        compare(chapterList().numberOfChapters, count + 1)
        const added = markers().filter(m => m.editing)
        compare(added.length, 1)
        compare(added[0].chapter.startAt, seconds)
        const editor = findChild(added[0], "titleEditor")
        verify(editor.activeFocus)
        compare(editor.selectedText, "Untitled Chapter")
        if (!keepEditing)
            keyClick(Qt.Key_Return)
        return added[0]
    }

    function test_a_new_chapter_is_named_by_typing_data() {
        return [
            { tag: "return keeps", key: Qt.Key_Return, title: "Welcome" },
            { tag: "escape keeps the untitled name", key: Qt.Key_Escape, title: "Untitled Chapter" },
        ]
    }

    function test_a_new_chapter_is_named_by_typing(data) {
        const marker = addChapterAt(5, true)
        for (const character of "Welcome ")
            keyClick(character)
        keyClick(data.key)
        verify(!marker.editing)
        compare(marker.chapter.title, data.title)
    }

    function selectedStarts() {
        return markers().filter(m => m.chapter.isSelected).map(m => m.chapter.startAt)
    }

    function test_clicks_on_empty_space() {
        // A plain click adds nothing.
        mouseClick(area, 100, 30)
        compare(chapterList().numberOfChapters, 0)

        addChapterAt(5)
        addChapterAt(12.5)
        const [first, second] = markers()
        compare(first.chapter.startAt, 5)
        compare(first.x, 120)
        compare(second.chapter.startAt, 12.5)
        compare(first.chapter.title, "Untitled Chapter")

        mouseClick(first, 10, 9)
        compare(selectedStarts(), [5])
        mouseClick(area, 400, 30)
        compare(selectedStarts(), [])

        // The marker follows the zoom.
        area.pixelsPerSecond = 48
        compare(first.x, 240)
    }

    // Control-click on a chapter's label adds a chapter at that time; a plain
    // click on it selects it.
    function test_control_click_on_a_label_adds_a_chapter_there() {
        addChapterAt(5)
        const [first] = markers()
        mouseClick(first, 10, 9, Qt.LeftButton, Qt.ControlModifier)
        compare(chapterList().numberOfChapters, 2)
        const added = markers().filter(m => m.editing)
        compare(added.length, 1)
        fuzzyCompare(added[0].chapter.startAt, 5 + 10 / pps, 1e-9)
        keyClick(Qt.Key_Return)
        mouseClick(area, 400, 30)
        // The list was made again: the marker of 5 s is a new item.
        mouseClick(markers().filter(m => m.chapter.startAt === 5)[0], 4, 9)
        compare(selectedStarts(), [5])
        compare(chapterList().numberOfChapters, 2)
    }

    function test_selected_chapter_is_on_top() {
        // Two markers 6 pixels apart: the first one's label, as short as a label
        // gets (10 pixels and its point), lies under the second.
        addChapterAt(5)
        addChapterAt(5.25)
        const [first, second] = markers()
        mouseClick(area, 122, 9)
        compare(selectedStarts(), [5])
        // A press where both labels are takes the selected one.
        mouseClick(area, 132, 9)
        compare(selectedStarts(), [5])
        mouseClick(area, 400, 30)
        mouseClick(area, 132, 9)
        compare(selectedStarts(), [5.25])
    }

    function test_drag_moves_on_release_data() {
        return [
            { tag: "later", dx: 48, start: 7, guide: 168 },
            { tag: "not before 0", dx: -200, start: 0, guide: 0 },
        ]
    }

    function test_drag_moves_on_release(data) {
        addChapterAt(5)
        const marker = markers()[0]
        mousePress(area, 130, 9)
        verify(marker.chapter.isSelected)
        mouseMove(area, 130 + data.dx / 2, 9, -1, Qt.LeftButton)
        mouseMove(area, 130 + data.dx, 9, -1, Qt.LeftButton)
        // Only the marker moves until the release.
        compare(marker.x, data.guide)
        compare(marker.chapter.startAt, 5)
        const moves = guideReports()
        compare(moves.length, 2)
        compare(moves[1], [data.guide, false])
        verify(!moves[0][1])

        mouseRelease(area, 130 + data.dx, 9)
        compare(marker.chapter.startAt, data.start)
        compare(marker.x, data.guide)
        compare(guideReports().slice(2), [[data.guide, true]])
    }

    function test_press_and_hold_shows_the_guide_without_moving() {
        addChapterAt(5)
        const marker = markers()[0]
        mousePress(area, 130, 9)
        compare(guideSpy.count, 0)
        tryVerify(() => guideSpy.count === 1, 3000)
        mouseRelease(area, 130, 9)
        compare(guideReports(), [[120, false], [120, true]])
        compare(marker.chapter.startAt, 5)

        // A plain click shows no guide at all.
        mouseClick(area, 130, 9)
        compare(guideSpy.count, 2)
    }

    function test_rename_in_place_data() {
        return [
            { tag: "trimmed", typed: "  Intro  ", key: Qt.Key_Return, titles: ["Intro"] },
            { tag: "spaces delete", typed: "   ", key: Qt.Key_Return, titles: [] },
            { tag: "empty deletes", typed: "", key: Qt.Key_Delete, titles: [] },
            { tag: "escape keeps the old title", typed: "Outro", key: Qt.Key_Escape,
                titles: ["Untitled Chapter"] },
        ]
    }

    function test_rename_in_place(data) {
        addChapterAt(5)
        const marker = markers()[0]
        mouseDoubleClickSequence(area, 130, 9)
        verify(marker.editing)
        const editor = findChild(marker, "titleEditor")
        verify(editor.activeFocus)
        compare(editor.selectedText, "Untitled Chapter")
        for (const character of data.typed)
            keyClick(character)
        keyClick(data.key)
        if (data.key === Qt.Key_Delete)
            keyClick(Qt.Key_Return)
        compare(markers().map(m => m.chapter.title), data.titles)
        if (data.titles.length > 0)
            verify(!marker.editing)
        if (data.key === Qt.Key_Escape)
            verify(!editor.activeFocus)
    }

    function test_a_title_ends_before_the_next_flag() {
        addChapterAt(10)
        const first = addChapterAt(5, true)
        for (const character of "A long welcome to the show")
            keyClick(character)
        keyClick(Qt.Key_Return)
        const [before, after] = markers()
        compare(before, first)
        const text = findChild(before, "titleText")
        // Five seconds at 24 pixels a second, less the flag's point.
        verify(before.width <= 5 * pps - 2, before.width)
        verify(text.truncated)
        compare(before.chapter.title, "A long welcome to the show")
        // The last chapter has all the room it needs.
        verify(!findChild(after, "titleText").truncated)

        // Moving the next chapter away gives the title its room back.
        chapterList().shiftChapter(after.chapter.chapterId, 60)
        verify(!text.truncated)
        compare(before.width, text.implicitWidth + 10 + 9)  // label and flag point
    }

    function test_a_click_elsewhere_ends_renaming() {
        addChapterAt(5)
        const marker = markers()[0]
        mouseDoubleClickSequence(area, 130, 9)
        keyClick("A")
        mouseClick(area, 400, 30)
        verify(!marker.editing)
        compare(marker.chapter.title, "A")
    }

    function test_menus() {
        // The track's menu adds at the clicked time.
        mouseClick(area, 240, 30, Qt.RightButton)
        const trackMenu = findChild(area, "chapterTrackMenu")
        tryVerify(() => trackMenu.opened)
        compare(trackMenu.itemAt(0).text, "Add Chapter")
        mouseClick(trackMenu.itemAt(0))
        tryVerify(() => !trackMenu.visible)
        compare(markers().map(m => m.chapter.startAt), [10])
        // Its title is open for typing, as after a Ctrl+click; Return keeps it.
        tryVerify(() => markers()[0].editing)
        keyClick(Qt.Key_Return)

        // The chapter's menu renames with the title selected, and deletes.
        const marker = markers()[0]
        const chapterMenu = findChild(marker, "chapterMenu")
        mouseClick(area, 250, 9, Qt.RightButton)
        verify(marker.chapter.isSelected)
        tryVerify(() => chapterMenu.opened)
        compare(chapterMenu.itemAt(0).text, "Rename Chapter")
        compare(chapterMenu.itemAt(1).text, "Delete Chapter")
        mouseClick(chapterMenu.itemAt(0))
        tryVerify(() => marker.editing)
        const editor = findChild(marker, "titleEditor")
        verify(editor.activeFocus)
        compare(editor.selectedText, "Untitled Chapter")
        keyClick("B")
        keyClick(Qt.Key_Return)
        compare(marker.chapter.title, "B")

        mouseClick(area, 250, 9, Qt.RightButton)
        tryVerify(() => chapterMenu.opened)
        mouseClick(chapterMenu.itemAt(1))
        compare(chapterList().numberOfChapters, 0)
    }

    function test_project_wide_chapter_commands() {
        addChapterAt(2)
        addChapterAt(6)
        // Nothing is selected: nothing is deleted.
        Project.deleteSelectedChapter()
        compare(chapterList().numberOfChapters, 2)

        mouseClick(area, 6 * pps + 10, 9)
        compare(selectedStarts(), [6])
        Project.deselectChapter()
        compare(selectedStarts(), [])

        mouseClick(area, 6 * pps + 10, 9)
        Project.deleteSelectedChapter()
        compare(markers().map(m => m.chapter.startAt), [2])
    }

    function test_hint_shows_at_rest_and_hides_on_move() {
        const hint = findChild(area, "chapterTrackHint")
        compare(hint.text, "The Chapter Track\nAdd chapters by [Ctrl+Click].")
        mouseMove(area, 300, 30)
        mouseMove(area, 302, 30)
        tryVerify(() => hint.opened, 3000)
        mouseMove(area, 310, 30)
        verify(!hint.visible)
        tryVerify(() => hint.opened, 3000)
    }
}
