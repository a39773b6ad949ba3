# Fails when a source of a layer includes a header of a layer above it: the
# arrows of the top-level CMakeLists.txt run one way. Run as
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# Quoted includes only: a layer's own headers are named by folder
# ("registry/locking.h"), the public ones as "tavsd/...", and a header beside
# the file by its bare name.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# layer -> the folders whose headers it may include (besides its own).
set(allowed_host "")
set(allowed_datatypes "host")
set(allowed_registry "host")
set(allowed_context "registry;datatypes;host")
set(allowed_exports "context;registry;datatypes;host")
set(layers host datatypes registry context exports)

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "\\.\\./")
        list(APPEND violations "${shown}: \"${header}\" climbs out of its folder")
      elseif(header MATCHES "^tavsd/")
        # The public headers sit below every layer; the host knows only its
        # own and the shared types.
        if(layer STREQUAL "host" AND NOT header MATCHES "^tavsd/(tavhost[a-z_]*|sdtypes)\\.h$")
          list(APPEND violations "${shown}: the host includes \"${header}\"")
        endif()
      elseif(header MATCHES "^([a-z_]+)/")
        set(folder ${CMAKE_MATCH_1})
        if(NOT folder STREQUAL layer AND NOT folder IN_LIST allowed_${layer})
          list(APPEND violations "${shown}: layer ${layer} includes \"${header}\" of layer ${folder}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " shown)
  message(FATAL_ERROR "includes against the layers:\n  ${shown}")
endif()
