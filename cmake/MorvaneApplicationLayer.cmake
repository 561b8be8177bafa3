# SPDX-License-Identifier: GPL-3.0-or-later
# The application layer: Qt 6 and JUCE, plug-in hosting, the scanner program.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Qml Quick QuickControls2 Test)
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian strips JUCE's bundled codecs and compression libraries; the system ones
# take their place.
pkg_check_modules(JUCE_SYS REQUIRED IMPORTED_TARGET
  zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)

# JUCE compiled once into a static library. Its own sources build with its own
# warnings (not ours, not -Werror); users see its headers as system headers.
add_library(juce_static STATIC)
target_link_libraries(juce_static
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
    juce::juce_audio_processors juce::juce_dsp juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::JUCE_SYS)
target_compile_definitions(juce_static
  PUBLIC
    JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_AU=0 JUCE_PLUGINHOST_LADSPA=0
    JUCE_JACK=1 JUCE_ALSA=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_DISPLAY_SPLASH_SCREEN=0)
# The name under which the application shows up among the JACK server's clients.
target_compile_definitions(juce_static PUBLIC "JUCE_JACK_CLIENT_NAME=\"morvane\"")
target_compile_definitions(juce_static
  INTERFACE $<TARGET_PROPERTY:juce_static,COMPILE_DEFINITIONS>)
target_include_directories(juce_static SYSTEM
  INTERFACE $<TARGET_PROPERTY:juce_static,INCLUDE_DIRECTORIES>)
set_target_properties(juce_static PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The application's executable and the scanner program it starts live here together.
set(MORVANE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# Installed, the scanner program is a helper no user starts: it goes where such
# programs go, and the application finds it there relative to its own folder, so
# the installed tree works under any prefix and from any folder.
include(GNUInstallDirs)
set(MORVANE_INSTALL_SCANNER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/morvane)
file(RELATIVE_PATH MORVANE_SCANNER_FOLDER_FROM_EXECUTABLE
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/morvane)
# The same for the application's read-only data (the licences document).
set(MORVANE_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/morvane)
file(RELATIVE_PATH MORVANE_DATA_FOLDER_FROM_EXECUTABLE
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/morvane)

# Where the QML modules' qmldir and type information are written, for qmllint.
set(MORVANE_QML_MODULES_DIR ${PROJECT_BINARY_DIR}/qml_modules)
add_subdirectory(audio)
set_source_files_properties(${PROJECT_SOURCE_DIR}/audio/plugin_file_locations.cpp
  TARGET_DIRECTORY marnic_audio
  PROPERTIES COMPILE_DEFINITIONS
    "MORVANE_SCANNER_FOLDER_FROM_EXECUTABLE=\"${MORVANE_SCANNER_FOLDER_FROM_EXECUTABLE}\"")
add_subdirectory(app)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/viewmodels/CMakeLists.txt)
  add_subdirectory(viewmodels)
  add_subdirectory(views)
endif()
add_subdirectory(scanner)

# The application's executable, next to the scanner program it starts.
if(TARGET marnic_viewmodels)
  add_subdirectory(qml)
  add_executable(morvane ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(morvane PRIVATE marnic_qml marnic_qml_modules)
  set_target_properties(morvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MORVANE_RUNTIME_OUTPUT_DIRECTORY})
  add_dependencies(morvane MorvanePluginScanner)
  morvane_warnings(morvane)
  install(TARGETS morvane)
  add_subdirectory(${PROJECT_SOURCE_DIR}/desktop ${PROJECT_BINARY_DIR}/desktop)
endif()

if(TARGET marnic_qml_modules)
  include(${PROJECT_SOURCE_DIR}/cmake/MorvaneQmlLint.cmake)
endif()
