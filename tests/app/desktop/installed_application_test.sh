#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed application as a Linux desktop sees it: installs the build into a
# fresh prefix, checks what the desktop reads there with the desktop's own
# validators, and starts the installed program on the X display with a project
# from a folder of its own, far from the build tree.
#   installed_application_test.sh <build folder> <project version> <project file> <screenshot folder>
# Skips (exit 77) without an X display or one of the validators.
set -euo pipefail
BUILD=$(cd "$1" && pwd -P)
VERSION=$2
PROJECT=$3
SHOTS=$4
. "$(dirname "$0")/session_support.sh"
require_display_and desktop-file-validate appstreamcli xmllint update-mime-database identify \
  readelf objcopy strings xdotool import
begin_session shows elsewhere "no plug-ins"

P=$ROOT/prefix
ID=app.morvane.Morvane
cmake --install "$BUILD" --prefix "$P" >"$ROOT/install.log" || { cat "$ROOT/install.log"; fail "the install"; }

# Every file in its place.
for file in bin/morvane libexec/morvane/MorvanePluginScanner \
  "share/morvane/Open Source Licenses.html" share/applications/$ID.desktop \
  share/mime/packages/$ID.xml share/metainfo/$ID.metainfo.xml \
  share/icons/hicolor/scalable/apps/$ID.svg share/icons/hicolor/48x48/apps/$ID.png \
  share/icons/hicolor/256x256/apps/$ID.png; do
  [[ -s $P/$file ]] || fail "the install has no $file"
done
[[ -x $P/bin/morvane && -x $P/libexec/morvane/MorvanePluginScanner ]] || fail "the programs are not executable"
for size in 48 256; do
  got=$(identify -format '%m %wx%h' "$P/share/icons/hicolor/${size}x${size}/apps/$ID.png")
  [[ $got == "PNG ${size}x${size}" ]] || fail "the ${size}x${size} icon is $got"
done

# The desktop's validators accept the desktop entry and the AppStream file, and
# they agree with each other and with the program.
desktop-file-validate "$P/share/applications/$ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$P/share/metainfo/$ID.metainfo.xml" || fail "appstreamcli validate"
entry() { sed -n "s/^$1=//p" "$P/share/applications/$ID.desktop"; }
[[ $(entry Exec) == "morvane %f" ]] || fail "Exec is $(entry Exec)"
[[ $(entry Icon) == "$ID" ]] || fail "Icon is $(entry Icon)"
[[ $(entry MimeType) == "application/x-morvane-project;" ]] || fail "MimeType is $(entry MimeType)"
[[ $(entry Categories) == "AudioVideo;Audio;Recorder;" ]] || fail "Categories are $(entry Categories)"
meta() { xmllint --xpath "string($1)" "$P/share/metainfo/$ID.metainfo.xml"; }
[[ $(meta /component/id) == "$ID" ]] || fail "the AppStream id is $(meta /component/id)"
[[ $(meta "/component/launchable[@type='desktop-id']") == "$ID.desktop" ]] || fail "the AppStream file launches another entry"
[[ $(meta "/component/releases/release[1]/@version") == "$VERSION" ]] ||
  fail "the newest release in the AppStream file is not $VERSION"

# shared-mime-info takes the project type: its database, built from the
# installed file, knows the glob and the parent type.
xmllint --noout "$P/share/mime/packages/$ID.xml" || fail "the MIME file is not well-formed XML"
update-mime-database "$P/share/mime" || fail "update-mime-database"
grep -qx "50:application/x-morvane-project:\*.morvane" "$P/share/mime/globs2" ||
  fail "the MIME database has no *.morvane glob"
grep -qx "application/x-morvane-project application/json" "$P/share/mime/subclasses" ||
  fail "the project type is no kind of JSON in the MIME database"

# No path of the build tree in what the programs load or look up: their run-time
# search paths and their data, as 8-bit text or as the UTF-16 of a QString
# literal (debug information may name the sources; it is never read at run
# time, and packagers strip it).
for program in "$P/bin/morvane" "$P/libexec/morvane/MorvanePluginScanner"; do
  # (grep reads to the end: an early exit would end the pipe with SIGPIPE.)
  ! readelf -d "$program" | grep -E 'RPATH|RUNPATH' | grep -F "$BUILD" >/dev/null ||
    fail "$program searches for libraries in the build tree"
  objcopy --strip-debug "$program" "$ROOT/stripped"
  for encoding in s l; do
    ! strings -a -e "$encoding" "$ROOT/stripped" | grep -F "$BUILD" >/dev/null ||
      fail "$program holds the build tree's path"
  done
done

# The installed program, started from an unrelated folder with a project of its
# own, opens it; and it finds its scanner program where it was installed: the
# scan writes the known-plug-in list (no LV2 or VST3 plug-ins, so it is quick).
cp "$PROJECT" "$ROOT/shows/Pilot episode.morvane"
(cd "$ROOT/elsewhere" &&
  HOME=$ROOT/home XDG_CONFIG_HOME=$ROOT/config XDG_DATA_HOME=$ROOT/data XDG_CACHE_HOME=$ROOT/cache \
    XDG_DATA_DIRS=$P/share:/usr/share LV2_PATH="$ROOT/no plug-ins" QT_QPA_PLATFORM=xcb \
    MORVANE_RELEASES_URL=http://127.0.0.1:9 PATH=$P/bin:$PATH \
    exec morvane "$ROOT/shows/Pilot episode.morvane" >"$LOG" 2>&1) &
PID=$!
wait_for "the main window shows" grep -q "main window shown" "$LOG"
wait_for "the window is named after the project" window_named "Pilot episode"
shot installed-project-open
wait_for "the installed scanner program writes the plug-in list" test -s "$ROOT/data/morvane/known_plugins.xml"

kill -TERM "$PID"
status=0
wait "$PID" || status=$?
PID=
[[ $status -eq 0 ]] || fail "the installed program ended with status $status"
echo "installed into $P: files valid, project opened, scanner found"
