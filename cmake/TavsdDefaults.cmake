# Warnings, warnings as errors and the chosen sanitizers, applied target by
# target so that code which must stay uninstrumented (providers that fault on
# purpose) can opt out by not calling tavsd_defaults.
include(CheckCXXSourceCompiles)

option(TAVSD_WERROR "Treat compiler and Doxygen warnings as errors (CI turns it on)" OFF)
set(TAVSD_WERROR_FLAG "")
if(TAVSD_WERROR)
  set(TAVSD_WERROR_FLAG -Werror)
endif()

set(TAVSD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor ${TAVSD_WERROR_FLAG})
set(TAVSD_C_WARNINGS -Wall -Wextra -Wpedantic ${TAVSD_WERROR_FLAG})
# The library's own code also reports every implicit narrowing and change of
# sign: there a silent truncation of a length, an id or a code unit would be a
# wrong result. Tests, tools, benchmarks and fuzz targets keep the set above.
set(TAVSD_CONVERSION_WARNINGS -Wconversion -Wsign-conversion)
# GCC 12 at -O3 reports overlapping copies inside libstdc++'s own string
# concatenation (-Wrestrict) where none can happen; keep Release builds going.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TAVSD_WARNINGS -Wno-restrict)
endif()
set(TAVSD_SANITIZER_FLAGS "")
if(TAVSD_SANITIZE)
  set(TAVSD_SANITIZER_FLAGS -fsanitize=${TAVSD_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

# tavsd_defaults(target [STRICT_CONVERSIONS]): the build's warnings and
# sanitizers for one target; STRICT_CONVERSIONS adds the conversion warnings
# that the library's own objects are held to.
function(tavsd_defaults target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STRICT_CONVERSIONS" "" "")
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  set(cxx_warnings ${TAVSD_WARNINGS})
  set(c_warnings ${TAVSD_C_WARNINGS})
  if(arg_STRICT_CONVERSIONS)
    list(APPEND cxx_warnings ${TAVSD_CONVERSION_WARNINGS})
    list(APPEND c_warnings ${TAVSD_CONVERSION_WARNINGS})
  endif()
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${cxx_warnings}>
    $<$<COMPILE_LANGUAGE:C>:${c_warnings}>
    ${TAVSD_SANITIZER_FLAGS})
  if(NOT kind STREQUAL "OBJECT_LIBRARY" AND NOT kind STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} PRIVATE ${TAVSD_SANITIZER_FLAGS})
  endif()
endfunction()

# tavsd_no_undefined_links(out): whether a shared library built with this
# build's flags links with -Wl,--no-undefined. It does not where the flags ask
# for a sanitizer whose runtime only the executable brings (clang's), so the
# check is a real link rather than a guess from the flags. The result is
# cached per compiler and flags.
function(tavsd_no_undefined_links out)
  set(flags "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${TAVSD_SANITIZER_FLAGS}")
  string(MD5 key "${flags}")
  string(SUBSTRING ${key} 0 12 key)
  string(REPLACE ";" " " sanitizers "${TAVSD_SANITIZER_FLAGS}")
  set(CMAKE_REQUIRED_FLAGS "-fPIC ${sanitizers}")
  separate_arguments(shared_link_flags UNIX_COMMAND "${CMAKE_SHARED_LINKER_FLAGS}")
  set(CMAKE_REQUIRED_LINK_OPTIONS -shared -Wl,--no-undefined ${TAVSD_SANITIZER_FLAGS} ${shared_link_flags})
  set(CMAKE_REQUIRED_QUIET ON)
  # Loads, shifts, sums and a division: each sanitizer instruments one of them.
  check_cxx_source_compiles([[
    extern "C" int tavsd_probe(int* values, int a, int b) { return values[a] + (a << b) + a / b; }
    int main() { return 0; }
  ]] TAVSD_NO_UNDEFINED_LINKS_${key})
  set(${out} ${TAVSD_NO_UNDEFINED_LINKS_${key}} PARENT_SCOPE)
endfunction()

