// SPDX-License-Identifier: GPL-3.0-or-later
pragma ComponentBehavior: Bound
import QtQml.Models
import QtQuick.Controls
import Marnic.ViewModels

// One item per recent project, put into `menu` after its first two entries
// ("Reopen Last Project" and a separator).
Instantiator {
    id: root

    required property Menu menu
    required property RecentFileListViewModel recentFiles

    signal openRequested(url fileUrl)

    model: root.recentFiles
    delegate: MainMenuItem {
        required property string recent_file
        text: recent_file
        onTriggered: root.openRequested("file:" + recent_file)
    }
    onObjectAdded: (index, object) => root.menu.insertItem(index + 2, object)
    onObjectRemoved: (index, object) => root.menu.removeItem(object)
}
