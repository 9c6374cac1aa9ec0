# cmake -DRUN=brellix-run -DELF=rows.elf -DWIRING=file [-DSIZE=20x4] -DROWS=text
#       -DDECODE=glass_text -DWORK=dir -P sizes_shot_case.cmake
# A module of any size in a screenshot: saved after the firmware filled its
# cells, of the size's dimensions, and read back dot by dot to the rows the
# firmware wrote (ROWS, one a line).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/shot.yaml "name: shot\nversion: 1\nsteps:\n  - delay: 200ms\n  - take-screenshot: {save-to: glass.png}\n")
set(size)
if(SIZE)
    set(size --size ${SIZE})
endif()
execute_process(COMMAND ${RUN} --avr ${ELF} --wiring ${WIRING} ${size} shot.yaml WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the screenshot was not taken (${status}):\n${out}${err}")
endif()
execute_process(COMMAND ${DECODE} ${WORK}/glass.png ${GEOMETRY} OUTPUT_VARIABLE text ERROR_VARIABLE err
    RESULT_VARIABLE status)
string(REPLACE "," "\n" rows "${ROWS}")
if(NOT status EQUAL 0 OR NOT text STREQUAL "${rows}\n")
    message(FATAL_ERROR "the glass does not read back as the firmware's rows:\n${text}${err}\nexpected\n${rows}")
endif()
message("${text}")
