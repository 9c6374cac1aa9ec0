# cmake -DRUN=brellix-run -DELF=board_io.elf -DSOURCE=tests/chip -DWORK=dir -P junit_serial_case.cmake
# The JUnit report holds what a chip firmware sent on its serial port as its
# test case's system-out, line by line.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${RUN} --avr ${ELF} --wiring ${SOURCE}/wirings/board_io.yaml --junit ${WORK}/r.xml
        ${SOURCE}/board/inputs.yaml
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
file(READ ${WORK}/r.xml report)
if(NOT status EQUAL 0 OR NOT report MATCHES "<system-out>ready\nhi\ngot hi\n</system-out>")
    message(FATAL_ERROR "expected the serial lines as system-out, got ${status}:\n${out}${err}\n${report}")
endif()
