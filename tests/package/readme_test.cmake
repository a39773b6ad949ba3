# The README's quick start and its FetchContent snippets, run as a reader
# pastes them. Each block that the README marks with a line
#   <!-- tested: NAME -->
# just before its fence is written to the file NAME of the work folder, so
# that the README and this test cannot drift apart. From the source archive
# that package_source makes (as a release publishes it):
#   quick-start.sh, hello.c, hello.sh   run in a tree unpacked from it;
#   fetchcontent/CMakeLists.txt         a project that fetches tavsd from a git
#                                       repository of that tree, with the
#                                       README's client (client.c) as app.c;
#   fetchcontent-url.cmake              its FetchContent_Declare, by URL of
#                                       the archive instead.
# Each project is installed and its program run with no LD_LIBRARY_PATH.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Block by block (their text holds semicolons, so no CMake list of them).
file(READ ${SOURCE_DIR}/README.md readme)
set(names "")
while(readme MATCHES "<!-- tested: ([^ ]+) -->\n```[a-z]*\n")
  set(name ${CMAKE_MATCH_1})
  string(FIND "${readme}" "${CMAKE_MATCH_0}" start)
  string(LENGTH "${CMAKE_MATCH_0}" marker_length)
  math(EXPR start "${start} + ${marker_length}")
  string(SUBSTRING "${readme}" ${start} -1 readme)
  string(FIND "${readme}" "```" end)
  if(end LESS 0)
    message(FATAL_ERROR "the README's block ${name} has no closing fence")
  endif()
  string(SUBSTRING "${readme}" 0 ${end} text)
  file(WRITE ${WORK_DIR}/blocks/${name} "${text}")
  list(APPEND names ${name})
endwhile()
foreach(name quick-start.sh hello.c hello.sh fetchcontent/CMakeLists.txt fetchcontent-url.cmake client.c)
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "the README has no block marked <!-- tested: ${name} --> (found: ${names})")
  endif()
endforeach()

# The release archive, unpacked.
run("make the source archive" COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackSourceConfig.cmake
    -B ${WORK_DIR}/archive)
set(archive ${WORK_DIR}/archive/tavsd-${VERSION}.tar.gz)
run("unpack it" WORKING_DIRECTORY ${WORK_DIR} COMMAND ${CMAKE_COMMAND} -E tar xzf ${archive})
set(tree ${WORK_DIR}/tavsd-${VERSION})
if(EXISTS ${tree}/.git OR EXISTS ${tree}/build)
  message(FATAL_ERROR "the source archive holds .git or a build folder")
endif()

# The quick start, in that tree, as one shell session, with a home folder
# of its own for the prefix; the reader's own build folder choice does not
# apply to the README's commands.
file(MAKE_DIRECTORY ${WORK_DIR}/home)
set(shell_environment HOME=${WORK_DIR}/home --unset=TAVSD_BUILD_DIR --unset=LD_LIBRARY_PATH)
file(WRITE ${WORK_DIR}/session.sh
  "set -euo pipefail\n"
  "source '${WORK_DIR}/blocks/quick-start.sh'\n"
  "mkdir -p '${WORK_DIR}/hello' && cd '${WORK_DIR}/hello'\n"
  "cp '${WORK_DIR}/blocks/hello.c' hello.c\n"
  "source '${WORK_DIR}/blocks/hello.sh'\n")
run("the quick start" ENV ${shell_environment} WORKING_DIRECTORY ${tree}
    COMMAND bash ${WORK_DIR}/session.sh
    EXPECT "\ndateTime [^\n]* SD_OK\n.*\n1\\.5e-07, written back as \"1\\.5e-07\"\n$")

# The FetchContent project, fetching from git (a repository of the tree
# under test, with the branch the README names) and from the archive's URL.
set(repository ${WORK_DIR}/repository)
file(MAKE_DIRECTORY ${repository})
run("unpack it for git" WORKING_DIRECTORY ${repository} COMMAND ${CMAKE_COMMAND} -E tar xzf ${archive})
set(repository ${repository}/tavsd-${VERSION})
run("a git repository of the tree" WORKING_DIRECTORY ${repository} COMMAND git init -q -b main .)
run("add the tree" WORKING_DIRECTORY ${repository} COMMAND git add -A)
run("commit the tree" WORKING_DIRECTORY ${repository}
    COMMAND git -c user.name=tavsd -c user.email=tavsd@example.org commit -q -m tree)
file(SHA256 ${archive} archive_sha256)

file(READ ${WORK_DIR}/blocks/fetchcontent/CMakeLists.txt project_text)
file(READ ${WORK_DIR}/blocks/fetchcontent-url.cmake url_declare)
string(REGEX REPLACE "FetchContent_Declare\\([^)]*\\)\n" "${url_declare}" url_project_text "${project_text}")
if(url_project_text STREQUAL project_text)
  message(FATAL_ERROR "the FetchContent snippet has no FetchContent_Declare(...) to replace")
endif()
file(WRITE ${WORK_DIR}/url/CMakeLists.txt "${url_project_text}")
file(COPY ${WORK_DIR}/blocks/fetchcontent/CMakeLists.txt DESTINATION ${WORK_DIR}/git)

set(where_git -DTAVSD_REPOSITORY=${repository})
set(where_url -DTAVSD_ARCHIVE=${archive} -DTAVSD_ARCHIVE_SHA256=${archive_sha256})
foreach(how git url)
  file(COPY_FILE ${WORK_DIR}/blocks/client.c ${WORK_DIR}/${how}/app.c)
  run("configure the FetchContent project (${how})"
    COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/${how} -B ${WORK_DIR}/${how}/build -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
            ${where_${how}})
  if(last_errors MATCHES "CMake (Warning|Deprecation)")
    message(FATAL_ERROR "configuring the FetchContent project (${how}) warns:\n${last_errors}")
  endif()
  run("build it (${how})" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/${how}/build --parallel ${build_jobs})
  run("install it (${how})" COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/${how}/build --prefix ${WORK_DIR}/${how}/prefix)
  run("the installed program runs (${how})" ENV --unset=LD_LIBRARY_PATH --unset=TAVSD_INSTALL_DIR
    COMMAND ${WORK_DIR}/${how}/prefix/bin/app EXPECT "year 2004")
endforeach()
