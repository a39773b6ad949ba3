# Builds tests/package/subproject, which takes tavsd in as a part of itself
# (HOW: add_subdirectory of the source tree, or FetchContent of an archive of
# it), with compiler C_COMPILER/CXX_COMPILER and the environment's CFLAGS and
# CXXFLAGS set to FLAGS (how distributions and fuzzing services pass
# sanitizers), then runs what it built, installs it and runs that.
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(source ${SOURCE_DIR})
if(HOW STREQUAL "FetchContent")
  # An archive of the sources, as a release download would bring them.
  file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  list(FILTER entries EXCLUDE REGEX "^(build.*|\\.git|\\.cache|out)$")
  run("archive the sources" WORKING_DIRECTORY ${SOURCE_DIR}
      COMMAND ${CMAKE_COMMAND} -E tar czf ${WORK_DIR}/tavsd-source.tar.gz -- ${entries})
  set(source file://${WORK_DIR}/tavsd-source.tar.gz)
endif()

# Warnings that tavsd's own build does not ask for, for every target, as a
# newer compiler would bring them: tavsd must still build.
set(newer_warnings "-Wconversion -Wsign-conversion -Wcast-qual -Wundef -Wdouble-promotion")
set(environment "CFLAGS=${FLAGS} ${newer_warnings}" "CXXFLAGS=${FLAGS} ${newer_warnings}")
run("configure the consumer (${HOW})" ENV ${environment}
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/subproject -B ${WORK_DIR}/build -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
          -DTAVSD_HOW=${HOW} -DTAVSD_SOURCE=${source}
          -DCONSUMER_SOURCES=${CMAKE_CURRENT_LIST_DIR}/consumer
          -DCPP_EXAMPLE=${SOURCE_DIR}/examples/cpp/tavsd_example.cpp)
run("build the consumer" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel ${build_jobs})

run("only the consumer's tests join its CTest" COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build -N
    EXPECT "Total Tests: 1\n")
run("the consumer's test" COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build --output-on-failure)
run("the client finds the consumer's provider"
  ENV TAVSD_INSTALL_DIR=${WORK_DIR}/build/providers/
  COMMAND ${WORK_DIR}/build/client urn:example:greetings hello
  EXPECT "namespace 65, element hello 0x00104001")
run("the C++ example" COMMAND ${WORK_DIR}/build/tavsd_example EXPECT "XML namespace: index 2, prefix xml")

# Installed, the provider lands in the folder that the installed library
# scans by default: no TAVSD_INSTALL_DIR needed.
set(prefix ${WORK_DIR}/prefix)
run("install the consumer" COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${prefix})
run("the installed client finds the installed provider" ENV --unset=TAVSD_INSTALL_DIR --unset=LD_LIBRARY_PATH
  COMMAND ${prefix}/bin/client urn:example:greetings hello
  EXPECT "namespace 65, element hello 0x00104001")
if(NOT EXISTS ${prefix}/share/doc/tavsd/LICENSE OR EXISTS ${prefix}/share/doc/tavsd_subproject_consumer)
  message(FATAL_ERROR "tavsd's licence is not in share/doc/tavsd, or it wrote into the consumer's folder")
endif()
run("the installed C++ example" ENV --unset=LD_LIBRARY_PATH
  COMMAND ${prefix}/bin/tavsd_example EXPECT "palette schema: not installed")
