# Warning flags for the project's own targets. Core code is kept clean of conversion warnings, so
# narrowing is always written out where it is meant.
function(sonetto_gcc_false_positives target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports std::string concatenation as overlapping memcpy at -O2 (GCC bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

function(sonetto_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
  sonetto_gcc_false_positives(${target})
  if(SONETTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(sonetto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  sonetto_gcc_false_positives(${target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12's flow warnings misfire inside the standard library once it is inlined at -O2: a
    # "const char*" + std::string&& and vector::insert of a byte range report bounds that no
    # path reaches (GCC bugs 105651 and 107852). The sanitizer presets check real bounds.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
      -Wno-stringop-overread)
  endif()
  if(SONETTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
