# cmake -DRUN=brellix-run -DELF=counter.elf -DSOURCE=tests/chip -DWORK=dir -P artifacts_case.cmake
# A chip firmware's failures leave what an engine firmware's leave under
# --artifacts: the failed scenario's trace, on the chip's time, its pins'
# value change dump, and the actual image of a screenshot that differs from
# its golden one.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/wrong.yaml DESTINATION ${WORK})
file(WRITE ${WORK}/shot.yaml "name: shot\nversion: 1\nsteps:\n"
    "  - wait-text: {row: 1, col: 0, text: \"key: none\", timeout: 1s}\n"
    "  - take-screenshot: {save-to: golden.png}\n")
execute_process(COMMAND ${RUN} --avr ${ELF} shot.yaml WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the golden image was not saved: ${status}")
endif()
file(WRITE ${WORK}/shot.yaml "name: shot\nversion: 1\nsteps:\n"
    "  - wait-text: {row: 1, col: 0, text: \"key: none\", timeout: 1s}\n"
    "  - press: plus\n"
    "  - take-screenshot: {compare-with: golden.png}\n")
execute_process(COMMAND ${RUN} --avr ${ELF} --artifacts art wrong.yaml shot.yaml WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "expected exit 1, got ${status}:\n${out}${err}")
endif()
foreach(file art/wrong.yaml.trace art/wrong.yaml.vcd art/shot.yaml.trace art/shot.yaml.vcd art/golden.actual.png)
    if(NOT EXISTS ${WORK}/${file})
        message(FATAL_ERROR "no ${file} under --artifacts:\n${out}${err}")
    endif()
endforeach()
file(READ ${WORK}/art/wrong.yaml.trace trace)
if(NOT trace MATCHES "^t=0\\.200000s delay: 200ms\n.*t=0\\.400000s expect-text")
    message(FATAL_ERROR "the trace is not on the chip's time:\n${trace}")
endif()
file(READ ${WORK}/art/wrong.yaml.vcd dump)
if(NOT dump MATCHES "\\$timescale 1ns \\$end.*\\$var wire 1 . e \\$end.*\n#400000[0-9][0-9][0-9]\n$")
    message(FATAL_ERROR "the dump is not of the failed run, to its failure:\n${dump}")
endif()
