# cmake -DRUN=brellix-run -DARGS=a|b|c -DSTATUS=N -DSAYS=regex -P run_case.cmake
# Runs brellix-run with ARGS ('|' between them) and requires its exit status
# and a match of SAYS in what it printed, stdout then stderr; with -DLINES=N,
# exactly N lines printed in all.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${RUN} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status STREQUAL STATUS OR NOT "${out}${err}" MATCHES "${SAYS}")
    message(FATAL_ERROR "expected exit ${STATUS} and '${SAYS}', got ${status}:\n${out}${err}")
endif()
string(REGEX MATCHALL "\n" ends "${out}${err}")
list(LENGTH ends lines)
if(DEFINED LINES AND NOT lines EQUAL LINES)
    message(FATAL_ERROR "expected ${LINES} lines, got ${lines}:\n${out}${err}")
endif()
message("${out}${err}")
