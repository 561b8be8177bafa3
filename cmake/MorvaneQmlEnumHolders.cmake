# SPDX-License-Identifier: GPL-3.0-or-later
# Run with cmake -P: QMLTYPES=<file> HOLDERS=<class;class;...>
# The enumerations' holders are gadgets, which the type registrar describes as
# value types; the QML tools only read enumerations off types described like
# namespaces, so each holder's description is rewritten to say so.
file(READ "${QMLTYPES}" text)
foreach(holder IN LISTS HOLDERS)
  string(FIND "${text}" "name: \"${holder}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${holder} is not described in ${QMLTYPES}")
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  string(SUBSTRING "${text}" ${at} -1 after)
  string(REGEX REPLACE "^([^}]*)accessSemantics: \"value\"" "\\1accessSemantics: \"none\"" after "${after}")
  string(APPEND before "${after}")
  set(text "${before}")
endforeach()
file(WRITE "${QMLTYPES}" "${text}")
