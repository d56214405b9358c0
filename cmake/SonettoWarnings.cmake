# Warning flags for the project's own targets. Core code is kept clean of conversion warnings, so
# narrowing is always written out where it is meant.
function(sonetto_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
  if(SONETTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(sonetto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(SONETTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
