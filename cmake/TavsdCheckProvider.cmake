# Fails when MODULE does not export both provider entry points (run by
# tavsd_add_provider after each link).
execute_process(COMMAND ${NM} -D --defined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
foreach(entry SDGetSchemaCount SDGetSchemaInfo)
  if(NOT symbols MATCHES "[ \t]T ${entry}(@|\n|$)")
    message(FATAL_ERROR "${MODULE} does not export ${entry}: tavsd would pass it over. "
                        "Define it with __attribute__((visibility(\"default\"))) (and extern \"C\" in C++).")
  endif()
endforeach()
