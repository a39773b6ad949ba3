# The C++ layer's example and the Python example against the installed
# package in PREFIX. EXAMPLE is cpp or python.
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)
file(REMOVE_RECURSE ${WORK_DIR})

if(EXAMPLE STREQUAL "cpp")
  run("configure the C++ example"
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/cpp -B ${WORK_DIR}/build -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_FLAGS=${EXTRA_FLAGS} -DCMAKE_PREFIX_PATH=${PREFIX})
  run("build the C++ example" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel ${build_jobs})
  set(command ${WORK_DIR}/build/tavsd_example)
else()
  set(command ${PYTHON} ${SOURCE_DIR}/examples/python/tavsd_example.py --library ${PREFIX}/${LIBDIR}/libtavsd.so.1)
  # The description is the docstring's whole first sentence, not its first line.
  run("the python example's --help" COMMAND ${PYTHON} ${SOURCE_DIR}/examples/python/tavsd_example.py --help
    EXPECT "look up namespaces and[ \n]+convert values with the C interface of tavsd/tavsd.h.")
endif()

run("the ${EXAMPLE} example runs" COMMAND ${command})
foreach(expected
    "XML namespace: index 2, prefix xml|namespace http://www.w3.org/XML/1998/namespace: index 2, prefix xml"
    "palette schema: namespace 12, colour 0xE8030013, #B7410E is 0xB7410E|namespace http://example.org/ns/palette: index 12, prefix pal"
    "2004-04-12T10:00:0.00-05:00"
    "6.02214076e\\+23")
  if(NOT last_output MATCHES "${expected}")
    message(FATAL_ERROR "the ${EXAMPLE} example's output lacks \"${expected}\":\n${last_output}")
  endif()
endforeach()
