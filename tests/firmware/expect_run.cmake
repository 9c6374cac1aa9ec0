# cmake -DRUN=runner [-DOPTIONS=a,b] -DFILES=a.yaml,b.yaml -DSTATUS=n -DOUTPUT=regex
#       [-DREPORT=file -DREPORT_OUTPUT=regex] -P expect_run.cmake
# Runs a firmware's runner on FILES and holds it to an exit status and to
# what it printed, stdout and stderr together, in the order it happened;
# with REPORT, also to what it wrote into that file.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" options "${OPTIONS}")
if(REPORT)
    file(REMOVE ${REPORT})
endif()
execute_process(COMMAND ${RUN} ${options} ${files} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status STREQUAL STATUS OR NOT out MATCHES "${OUTPUT}")
    message(FATAL_ERROR "${RUN} ${options} ${files}: exit ${status} (expected ${STATUS}), printed:\n${out}")
endif()
if(REPORT)
    file(READ ${REPORT} report)
    if(NOT report MATCHES "${REPORT_OUTPUT}")
        message(FATAL_ERROR "${REPORT} does not match ${REPORT_OUTPUT}:\n${report}")
    endif()
endif()
