# Installs the build in BUILD_DIR into WORK_DIR/prefix and uses it as a
# stranger would. Any failure stops with a message that says which step.
function(run what)
  cmake_parse_arguments(ARG "" "EXPECT" "COMMAND;ENV" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARG_ENV} ${ARG_COMMAND}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  if(ARG_EXPECT AND NOT out MATCHES "${ARG_EXPECT}")
    message(FATAL_ERROR "${what}: output lacks \"${ARG_EXPECT}\":\n${out}\n${err}")
  endif()
  message(STATUS "${what}: ok")
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file
    include/tavsd/tavsd.h include/tavsd/sdtypes.h include/tavsd/tavhost.h include/tavsd/tavhost_format.h
    ${LIBDIR}/libtavsd.so ${LIBDIR}/libtavsd.so.1 ${LIBDIR}/libtavhost.so ${LIBDIR}/libtavhost.so.1
    ${LIBDIR}/tavsd/providers/libsdpalette.so ${LIBDIR}/pkgconfig/tavsd.pc
    ${LIBDIR}/cmake/tavsd/tavsdConfig.cmake ${LIBDIR}/cmake/tavsd/tavsdConfigVersion.cmake bin/sdtool)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
run("SONAME of libtavsd" COMMAND readelf -d ${prefix}/${LIBDIR}/libtavsd.so EXPECT "SONAME.*libtavsd\\.so\\.1")

# The consumer is built with the same sanitizers as the library, if any.
set(flags "${EXTRA_FLAGS}")
run("configure the consumer"
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_C_FLAGS=${flags} -DCMAKE_PREFIX_PATH=${prefix})
run("build the consumer" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)

run("the provider exports only its entry points"
  COMMAND nm -D --defined-only ${WORK_DIR}/consumer/providers/libsdgreetings.so)
string(REGEX MATCHALL "[ \t][A-Za-z] [A-Za-z_][A-Za-z0-9_]*" symbols "${last_output}")
list(FILTER symbols EXCLUDE REGEX " [Aa] ")
list(TRANSFORM symbols REPLACE "^.* " "")
list(SORT symbols)
if(NOT symbols STREQUAL "SDGetSchemaCount;SDGetSchemaInfo")
  message(FATAL_ERROR "libsdgreetings.so exports ${symbols}")
endif()

run("the client finds the installed example provider by default"
  COMMAND ${WORK_DIR}/consumer/client http://example.org/ns/palette swatch
  EXPECT "namespace 12, element swatch 0x00030002")
run("the client finds its own provider through TAVSD_INSTALL_DIR"
  ENV TAVSD_INSTALL_DIR=${WORK_DIR}/consumer/providers/
  COMMAND ${WORK_DIR}/consumer/client urn:example:greetings hello
  EXPECT "namespace 65, element hello 0x00104001")

# pkg-config, from a plain compiler command line.
run("pkg-config flags" ENV PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
  COMMAND pkg-config --cflags --libs tavsd)
string(STRIP "${last_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra UNIX_COMMAND "${flags}")
run("pkg-config provider folder" ENV PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
  COMMAND pkg-config --variable=providerdir tavsd EXPECT "/${LIBDIR}/tavsd/providers")
run("compile a client with pkg-config"
  COMMAND ${C_COMPILER} -std=c11 -Wall -Wextra -Werror ${extra} ${CONSUMER_DIR}/client.c
          -o ${WORK_DIR}/pc_client ${pc_flags} -Wl,-rpath,${prefix}/${LIBDIR})
run("the pkg-config client runs" COMMAND ${WORK_DIR}/pc_client http://example.org/ns/palette stop
  EXPECT "element stop 0x00030004")

run("the installed sdtool shows the installed provider" COMMAND ${prefix}/bin/sdtool namespaces
  EXPECT "provider  http://example.org/ns/palette")
run("the installed sdtool loads the consumer's provider"
  ENV TAVSD_INSTALL_DIR=${WORK_DIR}/consumer/providers/
  COMMAND ${prefix}/bin/sdtool providers EXPECT "libsdgreetings.so: loaded\n  schema 0: accepted")
