// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
// The application registers Marnic.ViewModels from C++ before it loads any QML,
// out of the linter's sight.
// qmllint disable import type property
import Marnic.ViewModels

// A drop target for files: it takes a drag only when it carries exactly one file
// (or, with `several`, any number of files) whose extension is in
// `fileExtensions`, so anything else is refused before it is dropped (and
// `containsDrag` stays false for it). A drop tells the first file, and all of them.
DropArea {
    id: root

    property list<string> fileExtensions
    property bool several: false

    signal dropAccepted(url fileUrl)
    // `fileUrls`: the list of urls (a typed list is no signal parameter in this Qt).
    signal filesDropped(var fileUrls)

    DroppedFileFilter {
        id: filter
        fileExtensions: root.fileExtensions
        several: root.several
    }

    onEntered: (drag) => {
        drag.accepted = filter.accepts(drag.urls)
    }
    onDropped: (drop) => {
        if (!filter.accepts(drop.urls))
            return
        drop.acceptProposedAction()
        root.dropAccepted(drop.urls[0])
        root.filesDropped(drop.urls)
    }
}
