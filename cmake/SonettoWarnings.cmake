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
  # GCC 12's -O3 flow warnings (array-bounds, stringop-overflow) misfire inside the standard library
  # in test and tool code, so only optimised builds keep these as warnings.
  if(SONETTO_WERROR AND NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
