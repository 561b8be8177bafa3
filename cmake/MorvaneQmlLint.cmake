# SPDX-License-Identifier: GPL-3.0-or-later
# qmllint, for the test that lints every QML file of the user interface against
# the type information the QML modules "Marnic.ViewModels" and "Marnic.Views"
# write beside their qmldir (MORVANE_QML_MODULES_DIR) as they build.
find_program(MORVANE_QMLLINT qmllint HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)
if(NOT MORVANE_QMLLINT)
  message(STATUS "qmllint missing: QML files are not linted")
endif()
