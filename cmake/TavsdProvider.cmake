# tavsd_add_provider(NAME SOURCES src...
#                    [OUTPUT_DIRECTORY dir]
#                    [INSTALL_DESTINATION dir | NO_INSTALL])
#
# Builds a provider module that tavsd's scan can find: a MODULE library named
# libsd<NAME>.so (the default provider pattern is libsd*.so), compiled with
# hidden visibility and linked so that only the two entry points,
# SDGetSchemaCount and SDGetSchemaInfo, are exported. Mark both
# __attribute__((visibility("default"))) (and extern "C" in C++); the build
# fails with a message when the module does not export them, which is far
# easier to find than a module that the scan silently passes over.
#
# The module sees the tavsd headers but links against no tavsd library; its
# run path is $ORIGIN, so libraries of its own can sit beside it.
#
# It is installed with the project that builds it, into
# <prefix>/<libdir>/tavsd/providers of that project's install prefix: the
# folder that the library scans by default when tavsd is installed into the
# same prefix (as it is when built with add_subdirectory or FetchContent).
# INSTALL_DESTINATION names another folder, for example ${TAVSD_PROVIDER_DIR}
# (set by find_package(tavsd)), the provider folder of an installed tavsd
# elsewhere; a relative folder is taken below the install prefix. NO_INSTALL
# adds no install rule. A module outside the scanned folder is found when
# TAVSD_INSTALL_DIR names its folder at run time.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(tavsd_add_provider name)
  cmake_parse_arguments(ARG "NO_INSTALL" "OUTPUT_DIRECTORY;INSTALL_DESTINATION" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "tavsd_add_provider(${name}): no SOURCES given")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavsd_add_provider(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(ARG_NO_INSTALL AND ARG_INSTALL_DESTINATION)
    message(FATAL_ERROR "tavsd_add_provider(${name}): NO_INSTALL and INSTALL_DESTINATION exclude each other")
  endif()
  if(NOT TARGET tavsd::tavsd)
    message(FATAL_ERROR "tavsd_add_provider(${name}): the target tavsd::tavsd is missing "
                        "(find_package(tavsd), add_subdirectory or FetchContent_MakeAvailable first)")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:tavsd::tavsd,INTERFACE_INCLUDE_DIRECTORIES>)

  # Only the entry points leave the module: a provider that exports more
  # can clash with its host process's symbols.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.provider.map)
  file(CONFIGURE OUTPUT ${script}
       CONTENT "{\n  global:\n    SDGetSchemaCount;\n    SDGetSchemaInfo;\n  local:\n    *;\n};\n")
  target_link_options(${name} PRIVATE -Wl,--version-script=${script})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    OUTPUT_NAME "sd${name}"
    SUFFIX ".so"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    # Libraries that the provider ships beside itself are found there: the
    # scan loads it by absolute name and leaves the current directory alone.
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS ${script})
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()

  if(CMAKE_NM)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${name}> -DNM=${CMAKE_NM}
              -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TavsdCheckProvider.cmake
      VERBATIM)
  endif()

  if(NOT ARG_NO_INSTALL)
    set(destination ${CMAKE_INSTALL_LIBDIR}/tavsd/providers)
    if(ARG_INSTALL_DESTINATION)
      set(destination ${ARG_INSTALL_DESTINATION})
    endif()
    install(TARGETS ${name} LIBRARY DESTINATION ${destination})
  endif()
endfunction()
