# Install rules and the CMake and pkg-config packages.
#
#   <prefix>/include/tavsd/            sdtypes.h provider.h tavsd.h tavsd.hpp version.h tavhost.h
#                                      tavhost_format.h
#   <prefix>/<libdir>/                 libtavsd.so.1, libtavhost.so.1 (+ SONAME and dev links)
#   <prefix>/<libdir>/tavsd/providers/ the default install directory of provider modules
#   <prefix>/<libdir>/cmake/tavsd/     find_package(tavsd): tavsd::tavsd, tavsd::host,
#                                      tavsd_add_provider()
#   <prefix>/<libdir>/pkgconfig/       tavsd.pc
#   <prefix>/share/doc/tavsd/          LICENSE, README.md, CHANGELOG.md (and html/ when built)
# and, with the tools:
#   <prefix>/bin/sdtool, <prefix>/share/man/man1/sdtool.1,
#   <prefix>/share/bash-completion/completions/sdtool
# and, with the tools and the example provider:
#   <prefix>/share/doc/tavsd/examples/palette-sample.xml   a document for `sdtool check`
include(CMakePackageConfigHelpers)

set(TAVSD_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavsd)
set(TAVSD_INSTALL_PROVIDERDIR ${CMAKE_INSTALL_LIBDIR}/tavsd/providers)

# The host finds the default provider folder beside its own library, so the
# two libraries and the folder move together; libtavsd finds libtavhost
# beside itself wherever the prefix is.
set_target_properties(tavhost PROPERTIES EXPORT_NAME host)
set_target_properties(tavsd PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tavsd tavhost EXPORT tavsdTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET sdtool)
  install(TARGETS sdtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/tools/sdtool/sdtool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/sdtool/sdtool.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME sdtool)
  # A document of the example provider's namespace, so that `sdtool check`
  # has something to show in an installed package.
  if(TARGET palette)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/palette-sample.xml DESTINATION ${TAVSD_INSTALL_DOCDIR}/examples)
  endif()
endif()

# Every installed header lives in include/tavsd/, the host's too; the test
# seams (host/testing/) are not among them.
file(GLOB tavsd_public_headers ${PROJECT_SOURCE_DIR}/include/tavsd/*.h ${PROJECT_SOURCE_DIR}/include/tavsd/*.hpp)
install(FILES ${tavsd_public_headers} ${PROJECT_BINARY_DIR}/include/tavsd/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavsd)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${TAVSD_INSTALL_DOCDIR})

install(EXPORT tavsdTargets NAMESPACE tavsd:: DESTINATION ${TAVSD_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tavsdConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/tavsdConfig.cmake
  INSTALL_DESTINATION ${TAVSD_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR TAVSD_INSTALL_PROVIDERDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/tavsdConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/tavsdConfig.cmake
  ${PROJECT_BINARY_DIR}/package/tavsdConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TavsdProvider.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TavsdCheckProvider.cmake
  DESTINATION ${TAVSD_INSTALL_CMAKEDIR})

# pkg-config: paths relative to the .pc file, so that the package works from
# whatever prefix `cmake --install --prefix` chose.
file(RELATIVE_PATH TAVSD_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" TAVSD_PC_TO_PREFIX "${TAVSD_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavsd.pc.in ${PROJECT_BINARY_DIR}/package/tavsd.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/tavsd.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
