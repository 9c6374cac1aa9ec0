# cmake -DHOST=brellix-simavr -DELF=... -DWIRING=... -DMS=N -DPANEL=line -P chip_panel.cmake
# Runs ELF for MS ms of chip time in the chip host and requires its panel
# line, the cells and the CGRAM the module holds, to be exactly PANEL.
cmake_minimum_required(VERSION 3.25)
math(EXPR ns "${MS} * 1000000")
execute_process(COMMAND printf "run ${ns}\\npanel\\nquit\\n" COMMAND ${HOST} --chip ${ELF} --wiring ${WIRING}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 30)
string(REGEX MATCH "\npanel [^\n]*" panel "${out}")
string(STRIP "${panel}" panel)
if(NOT status STREQUAL "0" OR NOT panel STREQUAL PANEL)
    message(FATAL_ERROR "expected\n  ${PANEL}\ngot (exit ${status})\n  ${panel}\n${out}${err}")
endif()
message("${panel}")
