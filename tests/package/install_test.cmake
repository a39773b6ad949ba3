# Installs the build in BUILD_DIR into PREFIX, as the other package tests
# find it, and checks what a user finds there.
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

file(REMOVE_RECURSE ${PREFIX})
run("install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

foreach(file
    include/tavsd/tavsd.h include/tavsd/sdtypes.h include/tavsd/provider.h include/tavsd/tavsd.hpp
    include/tavsd/version.h include/tavsd/tavhost.h include/tavsd/tavhost_format.h
    ${LIBDIR}/libtavsd.so ${LIBDIR}/libtavsd.so.1 ${LIBDIR}/libtavhost.so ${LIBDIR}/libtavhost.so.1
    ${LIBDIR}/tavsd/providers/libsdpalette.so ${LIBDIR}/pkgconfig/tavsd.pc
    ${LIBDIR}/cmake/tavsd/tavsdConfig.cmake ${LIBDIR}/cmake/tavsd/tavsdConfigVersion.cmake
    ${LIBDIR}/cmake/tavsd/TavsdProvider.cmake ${LIBDIR}/cmake/tavsd/TavsdCheckProvider.cmake
    bin/sdtool share/man/man1/sdtool.1 share/bash-completion/completions/sdtool
    share/doc/tavsd/LICENSE share/doc/tavsd/README.md share/doc/tavsd/CHANGELOG.md
    share/doc/tavsd/examples/palette-sample.xml)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
# The host's test seams stay in the build tree: exported by libtavhost.so for
# the tests, declared in no installed header.
if(EXISTS ${PREFIX}/include/tavsd/tavhost_testing.h)
  message(FATAL_ERROR "the install holds the host's test seams header")
endif()
file(GLOB installed_headers ${PREFIX}/include/tavsd/*.h)
foreach(header IN LISTS installed_headers)
  file(STRINGS ${header} seams REGEX "HostHeapFailAt|HostLockHandles|HostTranslatedExceptionCount|HostNumberFormatFailNext")
  if(seams)
    message(FATAL_ERROR "${header} declares a test seam: ${seams}")
  endif()
endforeach()
run("SONAME of libtavsd" COMMAND readelf -d ${PREFIX}/${LIBDIR}/libtavsd.so EXPECT "SONAME.*libtavsd\\.so\\.1")
run("the provider's run path" COMMAND readelf -d ${PREFIX}/${LIBDIR}/tavsd/providers/libsdpalette.so
    EXPECT "R(UN)?PATH[^\n]*\\[\\$ORIGIN\\]")
run("the licence is named" COMMAND ${CMAKE_COMMAND} -E cat ${PREFIX}/${LIBDIR}/pkgconfig/tavsd.pc
    EXPECT "License: MIT")

file(STRINGS ${PREFIX}/include/tavsd/version.h version_lines REGEX "define TAVSD_VERSION_STRING")
if(NOT version_lines MATCHES "\"${VERSION}\"")
  message(FATAL_ERROR "version.h says ${version_lines}, the project ${VERSION}")
endif()
run("sdtool --version" COMMAND ${PREFIX}/bin/sdtool --version EXPECT "^sdtool ${VERSION} \\(tavsd ${VERSION}\\)\n$")
