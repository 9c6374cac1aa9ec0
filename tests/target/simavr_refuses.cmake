# cmake -DCXX=avr-g++ -DSIMAVR=brellix-simavr -DFIXTURE=never_ends.cpp -DWORK_DIR=...
#       -P simavr_refuses.cmake
# An image that never signals its end fails under brellix-simavr with exit
# status 1 and says so, instead of being taken for a run that ended.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK_DIR})
set(image ${WORK_DIR}/never_ends.elf)
execute_process(COMMAND ${CXX} -mmcu=atmega328p -Os ${FIXTURE} -o ${image} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "cannot compile ${FIXTURE}:\n${errors}")
endif()
execute_process(COMMAND ${SIMAVR} atmega328p ${image} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    TIMEOUT 60)
if(NOT status STREQUAL "1" OR NOT err MATCHES "never_ends.elf did not finish within [0-9]+ cycles")
    message(FATAL_ERROR "expected exit 1 and \"did not finish\", got ${status}:\n${err}")
endif()
if(NOT out STREQUAL "s")
    message(FATAL_ERROR "expected the one byte sent, \"s\", got \"${out}\"")
endif()
message("refused, as it must be: ${err}")
