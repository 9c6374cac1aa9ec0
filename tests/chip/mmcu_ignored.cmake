# cmake -DRUN=brellix-run -DHOST=brellix-simavr -DELF=traced.elf -DSOURCE=tests/chip -DWORK=dir -P mmcu_ignored.cmake
# A firmware whose .mmcu section names a trace file (the scenario beside it,
# by a relative path), a traced register and the simulator's command and
# console registers, and writes to both registers: none of it acts. Under
# the runner it passes as the plain counter does; under the board runner it
# runs to the cycle limit; the folder holds its scenario alone, unchanged.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${SOURCE}/counter.yaml ${WORK}/counter.yaml)
file(SHA256 ${WORK}/counter.yaml before)

execute_process(COMMAND ${RUN} --avr ${ELF} counter.yaml WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out
    ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 30)
if(NOT status STREQUAL "0" OR NOT "${out}${err}" MATCHES "^PASS counter counts\n1 passed, 0 failed\n$")
    message(FATAL_ERROR "brellix-run: expected exit 0 and the counter's pass alone, got ${status}:\n${out}${err}")
endif()
execute_process(COMMAND ${HOST} atmega328p ${ELF} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out
    ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 30)
if(NOT status STREQUAL "1" OR NOT err MATCHES "did not finish within" OR NOT out STREQUAL "")
    message(FATAL_ERROR "the board runner: expected exit 1 at the cycle limit, nothing on stdout, got ${status}:\n${out}${err}")
endif()

file(SHA256 ${WORK}/counter.yaml after)
file(GLOB files RELATIVE ${WORK} ${WORK}/*)
if(NOT before STREQUAL after OR NOT files STREQUAL "counter.yaml")
    message(FATAL_ERROR "the firmware's .mmcu section wrote to the folder: ${files}")
endif()
