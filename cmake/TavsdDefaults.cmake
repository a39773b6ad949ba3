# Warnings as errors and the chosen sanitizers, applied target by target so
# that code which must stay uninstrumented (providers that fault on purpose)
# can opt out by not calling it.
set(TAVSD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
# GCC 12 at -O3 reports overlapping copies inside libstdc++'s own string
# concatenation (-Wrestrict) where none can happen; keep Release builds going.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TAVSD_WARNINGS -Wno-restrict)
endif()
set(TAVSD_SANITIZER_FLAGS "")
if(TAVSD_SANITIZE)
  set(TAVSD_SANITIZER_FLAGS -fsanitize=${TAVSD_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

function(tavsd_defaults target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${TAVSD_WARNINGS}>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic -Werror>
    ${TAVSD_SANITIZER_FLAGS})
  if(NOT kind STREQUAL "OBJECT_LIBRARY" AND NOT kind STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} PRIVATE ${TAVSD_SANITIZER_FLAGS})
  endif()
endfunction()

# The sources of one folder: every .cpp beside its CMakeLists.txt.
function(tavsd_folder_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
