# sdtool's man page and bash completion as installed into PREFIX: the page
# renders without a warning and `man sdtool` finds it from the prefix's bin
# folder on PATH; the completion offers the commands, options, types and
# files.
include(${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)

set(page ${PREFIX}/share/man/man1/sdtool.1)
run("man -l renders sdtool.1" ENV MANWIDTH=80 COMMAND ${MAN} --warnings -l ${page} EXPECT "SDTOOL\\(1\\)")
if(NOT last_output MATCHES "providers" OR NOT last_output MATCHES "check \\[--values\\]"
   OR NOT last_output MATCHES "TAVSD_INSTALL_DIR")
  message(FATAL_ERROR "the rendered page lacks its commands or environment:\n${last_output}")
endif()
string(STRIP "${last_errors}" warnings)
if(warnings)
  message(FATAL_ERROR "sdtool.1 renders with warnings:\n${warnings}")
endif()
run("man finds sdtool from the prefix" ENV --unset=MANPATH "PATH=${PREFIX}/bin:$ENV{PATH}"
    COMMAND ${MAN} -w sdtool EXPECT "^${PREFIX}/share/man/man1/sdtool\\.1")

set(completion ${PREFIX}/share/bash-completion/completions/sdtool)
run("the bash completion" COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/completion_check.sh ${completion})
set(expected "sdtool pa: parse
sdtool --json parse dateT: dateTime
sdtool parse --b: --batch
sdtool help na: namespaces name
sdtool --capacity 16 format unsignedS: unsignedShort
sdtool parse int 1: 
sdtool help c: check
sdtool help he: help
sdtool check --va: --values
sdtool parse --va: 
sdtool check : docs palette.xml archive.xml.gz -
sdtool --json check palette.xml d: docs
sdtool check -: --json --help -h --version -- --values --strict --schema --source --no-source --max-tag-bytes --max-depth -
sdtool parse --batch l: lines.txt
sdtool parse --batch -: --json --help -h --version -- --batch --capacity --max-line-bytes --schema -
sdtool parse --batch lines.txt : 
sdtool parse --batch - : 
sdtool check --no: --no-source
sdtool check --max-depth 5 p: palette.xml
sdtool check --max-tag-bytes : 1048576 16777216
sdtool sc: schemas
sdtool check --schema : docs schema.xsd
sdtool check --schema schema.xsd --st: --strict
sdtool check --schema schema.xsd : docs palette.xml archive.xml.gz -
")
if(NOT last_output STREQUAL expected)
  message(FATAL_ERROR "the completion offers:\n${last_output}\ninstead of:\n${expected}")
endif()
