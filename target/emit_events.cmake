# cmake -DRUN=brellix-run -DSCENARIO=file.yaml -DOUTPUT=events.inc [-DTIMEOUT=seconds] [-DDIGEST=file]
#       -P emit_events.cmake
# Asks brellix-run for the scenario's events as the body of a C initializer
# and writes them to OUTPUT only when the run succeeded, so a bad scenario
# never leaves a half-written list behind for the next build to use. The
# list runs the firmware: past TIMEOUT (default 60) brellix-run stops it and
# fails, naming the step; the process's own limit is for a runner that cannot.
# DIGEST gets the SHA-256 of the scenario as read, for telling a stale image
# later.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED TIMEOUT)
    set(TIMEOUT 60)
endif()
string(REGEX REPLACE "\\..*" "" whole_seconds "${TIMEOUT}")
math(EXPR backstop "0${whole_seconds} + 30")
file(SHA256 ${SCENARIO} digest)
execute_process(
    COMMAND ${RUN} --timeout ${TIMEOUT} --emit-events ${SCENARIO}
    OUTPUT_VARIABLE events
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT ${backstop}
)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${RUN} --emit-events ${SCENARIO} failed (${status}):\n${errors}")
endif()
file(WRITE ${OUTPUT} "${events}")
if(DIGEST)
    file(WRITE ${DIGEST} "${digest}\n")
endif()
