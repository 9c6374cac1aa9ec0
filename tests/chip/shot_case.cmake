# cmake -DRUN=brellix-run -DELF=counter.elf -DWORK=dir [-DDECODE=glyph_dots] -P shot_case.cmake
# Screenshots of a chip firmware: saved after a press of plus (its glyph read
# back from the image by DECODE when given), compared with
# that image again (passes), and compared after a second press (fails, exit
# 1, the actual image written beside the golden one).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(head "version: 1\nsteps:\n  - wait-text: {row: 1, col: 0, text: \"key: none\", timeout: 1s}\n  - press: plus\n")
file(WRITE ${WORK}/save.yaml "name: save\n${head}  - take-screenshot: {save-to: shots/one.png}\n")
file(WRITE ${WORK}/same.yaml "name: same\n${head}  - take-screenshot: {compare-with: shots/one.png}\n")
file(WRITE ${WORK}/other.yaml
    "name: other\n${head}  - press: plus\n  - take-screenshot: {compare-with: shots/one.png}\n")

function(expect status says)
    execute_process(COMMAND ${RUN} --avr ${ELF} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE got
        TIMEOUT 60)
    if(NOT got STREQUAL status OR NOT "${out}${err}" MATCHES "${says}")
        message(FATAL_ERROR "${ARGN}: expected exit ${status} and '${says}', got ${got}:\n${out}${err}")
    endif()
endfunction()

expect(0 "PASS save" ${WORK}/save.yaml)
if(NOT EXISTS ${WORK}/shots/one.png)
    message(FATAL_ERROR "save-to wrote no ${WORK}/shots/one.png")
endif()
if(DECODE)
    execute_process(COMMAND ${DECODE} ${WORK}/shots/one.png OUTPUT_VARIABLE dots RESULT_VARIABLE got)
    if(NOT got STREQUAL 0)
        message(FATAL_ERROR "the saved image does not show the firmware's glyph:\n${dots}")
    endif()
    message("${dots}")
endif()
expect(0 "PASS same" ${WORK}/same.yaml)
expect(1 "other.yaml:7: take-screenshot failed at t=[0-9.]+s\n[0-9]+ of 32785 pixels differ.*the actual image is .*shots/one.actual.png.*FAIL other"
    ${WORK}/other.yaml)
if(NOT EXISTS ${WORK}/shots/one.actual.png)
    message(FATAL_ERROR "a failed compare wrote no actual image")
endif()
# Another glass colour is another image.
expect(1 "FAIL same" --colors blue ${WORK}/same.yaml)
expect(2 "--avr shows the chip's module in the module look, not --look classic" --look classic ${WORK}/same.yaml)
