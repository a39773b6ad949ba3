# tavsd_add_layer(name [LIBRARY_LAYER] SOURCES ... [EDGE ...] [DEPENDS ...]):
# one layer of the library as an object library. SOURCES are the layer's own
# files (relative to the top of the tree), EDGE the exported entry points that forward into it, DEPENDS the
# layers (or libtavhost) it stands on. A LIBRARY_LAYER is part of libtavsd.so:
# its objects are built as the library's (TAVSD_BUILDING_LIBRARY) and held to
# the conversion warnings.
function(tavsd_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LIBRARY_LAYER" "" "SOURCES;EDGE;DEPENDS")
  # Absolute names, so that other folders can build the same sources again
  # (the fuzz targets' instrumented copies).
  set(sources ${arg_SOURCES} ${arg_EDGE})
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  add_library(${name} OBJECT ${sources})
  if(arg_DEPENDS)
    target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  endif()
  if(arg_LIBRARY_LAYER)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    target_compile_definitions(${name} PUBLIC TAVSD_BUILDING_LIBRARY)
  endif()
  tavsd_defaults(${name} STRICT_CONVERSIONS)
endfunction()
