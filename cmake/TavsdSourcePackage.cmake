# The source archive that a release publishes:
#   cmake --build build --target package_source
#     ->  build/tavsd-<version>.tar.gz and its .sha256
# The tree as it is, without build folders, the repository's own files or
# editor leftovers; FetchContent and ExternalProject take it by URL.
set(CPACK_PACKAGE_NAME tavsd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_VERBATIM_VARIABLES TRUE)
set(CPACK_SOURCE_PACKAGE_FILE_NAME tavsd-${PROJECT_VERSION})
# tavsd-<version>.tar.gz.sha256 beside it, for FetchContent's URL_HASH.
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The patterns are matched against whole paths: anchor them at the tree.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" tavsd_source_regex "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "^${tavsd_source_regex}/build[^/]*(/|$)"
  "^${tavsd_source_regex}/out(/|$)"
  "^${tavsd_source_regex}/\\.git(/|$)"
  "^${tavsd_source_regex}/\\.cache(/|$)"
  "^${tavsd_source_regex}/compile_commands\\.json$"
  "\\.swp$")
# Only the source package: the binary one is the install tree itself.
set(CPACK_GENERATOR TGZ)
include(CPack)
