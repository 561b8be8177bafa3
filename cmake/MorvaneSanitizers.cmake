# SPDX-License-Identifier: GPL-3.0-or-later
# Applies MORVANE_SANITIZE to every target defined after this point.
if(MORVANE_SANITIZE)
  list(JOIN MORVANE_SANITIZE "," _morvane_san)
  add_compile_options(-fsanitize=${_morvane_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_morvane_san})
endif()
