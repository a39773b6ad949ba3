# The installed package in PREFIX as a stranger uses it: a client and a
# provider built from outside the tree with find_package(tavsd), a client
# built through pkg-config, the README's client program, and sdtool, all run.
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)
set(prefix ${PREFIX})
file(REMOVE_RECURSE ${WORK_DIR})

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

# The provider installs below the consumer's own prefix, not into tavsd's.
run("install the consumer elsewhere" COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/consumer
    --prefix ${WORK_DIR}/consumer-prefix)
if(NOT EXISTS ${WORK_DIR}/consumer-prefix/${LIBDIR}/tavsd/providers/libsdgreetings.so
   OR EXISTS ${prefix}/${LIBDIR}/tavsd/providers/libsdgreetings.so)
  message(FATAL_ERROR "the consumer's provider did not install into the consumer's prefix alone")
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

# The README's client snippet is a whole program: compile it as written, the
# way the README says for pkg-config (with the run path), and run it.
file(READ ${README} readme)
string(REGEX MATCH "<!-- tested: client.c -->\n```c\n([^`]*)```" snippet "${readme}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "the README has no C block marked <!-- tested: client.c -->")
endif()
file(WRITE ${WORK_DIR}/readme_client.c "${CMAKE_MATCH_1}")
run("pkg-config libdir" ENV PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
  COMMAND pkg-config --variable=libdir tavsd)
string(STRIP "${last_output}" pc_libdir)
run("compile the README's client"
  COMMAND ${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${extra} ${WORK_DIR}/readme_client.c
          -o ${WORK_DIR}/readme_client ${pc_flags} -Wl,-rpath,${pc_libdir})
run("the README's client runs" COMMAND ${WORK_DIR}/readme_client EXPECT "#B7410E is 0xB7410E")

run("the installed sdtool shows the installed provider" COMMAND ${prefix}/bin/sdtool namespaces
  EXPECT "provider  http://example.org/ns/palette")
run("the installed sdtool loads the consumer's provider"
  ENV TAVSD_INSTALL_DIR=${WORK_DIR}/consumer/providers/
  COMMAND ${prefix}/bin/sdtool providers EXPECT "libsdgreetings.so: loaded\n  schema 0: accepted")
