#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lints every QML file of the user interface against the type information of
# the modules the application registers from C++; any warning fails.
#   qmllint.sh <qmllint> <type information folder> <qml folder>
set -uo pipefail
QMLLINT=$1
TYPES=$2
QML=$3
cd "$QML"
status=0
while IFS= read -r -d '' file; do
  warnings=$("$QMLLINT" -I "$TYPES" -I "$QML" "$file" 2>&1 | grep -A1 "^Warning" | grep -v "^--" |
    paste - - || true)
  if [[ -n $warnings ]]; then
    echo "$warnings"
    status=1
  fi
done < <(find . -name "*.qml" -print0 | sort -z)
exit $status
