# SPDX-License-Identifier: GPL-3.0-or-later
# Our own targets build with a strict set of warnings; third-party headers come
# in as SYSTEM includes so their warnings stay out of the way. The warnings are
# always on; turning them into errors is for our own checks (scripts/test sets
# MORVANE_WERROR), so a newer or older compiler never stops a user's build.
function(morvane_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic>)
  # At -O3 GCC inlines std::string's operator+(const char*, std::string&&) far
  # enough to see a memcpy whose length it cannot bound, and reports an overlap
  # that cannot happen (-Wrestrict inside <bits/char_traits.h>, on plain string
  # concatenation). The other build types keep the warning, so a real overlap
  # in our own code is still reported there.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-restrict>)
  if(MORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
