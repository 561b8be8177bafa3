# SPDX-License-Identifier: GPL-3.0-or-later
# Type information for qmllint about the modules the application registers from
# C++ ("Marnic.ViewModels", "Marnic.Views"), and a test that lints every QML file
# of the user interface against it. The application's own registration is
# untouched: these declarations only feed the tools.
find_program(MORVANE_QMLLINT qmllint HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)
find_program(MORVANE_QMLTYPEREGISTRAR qmltyperegistrar
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/libexec)
if(NOT MORVANE_QMLLINT OR NOT MORVANE_QMLTYPEREGISTRAR)
  message(STATUS "qmllint or qmltyperegistrar missing: QML files are not linted")
  return()
endif()

foreach(target marnic_viewmodels marnic_views marnic_audio marnic_app)
  qt6_extract_metatypes(${target})
endforeach()

set(MORVANE_QML_LINT_DIR ${PROJECT_BINARY_DIR}/qmllint)
# Qt's own metatypes (the base classes' properties) lie beside its libraries.
get_target_property(qt_core_library Qt6::Core LOCATION)
get_filename_component(qt_library_dir ${qt_core_library} DIRECTORY)
set(qt_metatypes_dir ${qt_library_dir}/metatypes)
file(GLOB qt_metatypes ${qt_metatypes_dir}/qt6core_*_metatypes.json
  ${qt_metatypes_dir}/qt6gui_*_metatypes.json ${qt_metatypes_dir}/qt6qml_*_metatypes.json
  ${qt_metatypes_dir}/qt6qmlmodels_*_metatypes.json ${qt_metatypes_dir}/qt6quick_*_metatypes.json)

set(lint_targets)
foreach(module ViewModels Views)
  string(TOLOWER ${module} lower)
  set(target marnic_qml_lint_${lower})
  add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/app/qml_lint/${lower}_module.h)
  set_target_properties(${target} PROPERTIES AUTOMOC ON LINKER_LANGUAGE CXX)
  target_link_libraries(${target} PRIVATE marnic_qml_types)
  qt6_extract_metatypes(${target})
  get_target_property(own_json ${target} INTERFACE_QT_META_TYPES_BUILD_FILE)
  set(foreign)
  foreach(library marnic_viewmodels marnic_views marnic_audio marnic_app)
    get_target_property(json ${library} INTERFACE_QT_META_TYPES_BUILD_FILE)
    list(APPEND foreign ${json})
  endforeach()
  list(APPEND foreign ${qt_metatypes})
  list(JOIN foreign "," foreign_list)
  set(out ${MORVANE_QML_LINT_DIR}/Marnic/${module})
  # The list models' base, QAbstractItemModel, is described in QtQml.Models.
  # The painted views take the view models' audio engine.
  set(depends_on_view_models "")
  if(module STREQUAL "Views")
    set(depends_on_view_models "depends Marnic.ViewModels\n")
  endif()
  file(WRITE ${out}/qmldir "module Marnic.${module}\ntypeinfo plugins.qmltypes\ndepends QtQuick\n"
    "depends QtQml.Models\n${depends_on_view_models}")
  add_custom_command(
    OUTPUT ${out}/plugins.qmltypes
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${MORVANE_QMLTYPEREGISTRAR} --import-name Marnic.${module} --major-version 1
      --minor-version 0 --generate-qmltypes ${out}/plugins.qmltypes
      --foreign-types ${foreign_list} -o ${out}/registration.cpp ${own_json}
    COMMAND ${CMAKE_COMMAND} -DQMLTYPES=${out}/plugins.qmltypes
      "-DHOLDERS=$<$<STREQUAL:${module},ViewModels>:quorvin::marnic::SelectionStyleClass;quorvin::marnic::PromptMessageTypeClass;quorvin::marnic::ProjectFileIOStateClass>"
      -P ${PROJECT_SOURCE_DIR}/cmake/MorvaneQmlEnumHolders.cmake
    DEPENDS ${target} ${own_json} ${foreign}
    COMMENT "QML type information of Marnic.${module}"
    VERBATIM)
  list(APPEND lint_targets ${out}/plugins.qmltypes)
endforeach()
add_custom_target(marnic_qml_lint_types ALL DEPENDS ${lint_targets})
