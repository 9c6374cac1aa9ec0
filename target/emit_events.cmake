# cmake -DRUN=brellix-run -DSCENARIO=file.yaml -DOUTPUT=events.inc [-DDIGEST=file] -P emit_events.cmake
# Asks brellix-run for the scenario's events as the body of a C initializer
# and writes them to OUTPUT only when the run succeeded, so a bad scenario
# never leaves a half-written list behind for the next build to use. DIGEST
# gets the SHA-256 of the scenario as read, for telling a stale image later.
cmake_minimum_required(VERSION 3.25)
file(SHA256 ${SCENARIO} digest)
execute_process(
    COMMAND ${RUN} --emit-events ${SCENARIO}
    OUTPUT_VARIABLE events
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${RUN} --emit-events ${SCENARIO} failed (${status}):\n${errors}")
endif()
file(WRITE ${OUTPUT} "${events}")
if(DIGEST)
    file(WRITE ${DIGEST} "${digest}\n")
endif()
