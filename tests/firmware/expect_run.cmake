# cmake -DRUN=runner -DFILES=a.yaml,b.yaml -DSTATUS=n -DOUTPUT=regex -P expect_run.cmake
# Runs a firmware's runner on FILES and holds it to an exit status and to
# what it printed, stdout and stderr together, in the order it happened.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
execute_process(COMMAND ${RUN} ${files} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status STREQUAL STATUS OR NOT out MATCHES "${OUTPUT}")
    message(FATAL_ERROR "${RUN} ${files}: exit ${status} (expected ${STATUS}), printed:\n${out}")
endif()
