# cmake -DBRELLIX_CMAKE=<repo>/cmake -DWORK=dir -P arguments_test.cmake
# brellix_add_chip_tests's arguments, at configure time, in a small project
# that only configures: each bad call refused with its one message; then a
# good one, whose folder of scenarios gives a test per file.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/scenarios ${WORK}/src/empty)
file(WRITE ${WORK}/src/scenarios/b.yaml "")
file(WRITE ${WORK}/src/scenarios/a.yml "")
file(WRITE ${WORK}/src/scenarios/notes.txt "")
file(WRITE ${WORK}/src/board.yaml "")
# A name that a CMake list splits in two, a file and a folder.
file(WRITE "${WORK}/src/scen/a;b.yaml" "")
file(MAKE_DIRECTORY "${WORK}/src/scen/c;d")
file(WRITE "${WORK}/src/scen/c;d/e.yaml" "")

function(configure call out_status out_text)
    file(WRITE ${WORK}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(arguments LANGUAGES NONE)
include(${BRELLIX_CMAKE}/BrellixFirmware.cmake)
enable_testing()
set(file_with_semicolon \"scen/a;b.yaml\")
set(folder_with_semicolon \"scen/c;d\")
${call}
")
    file(REMOVE_RECURSE ${WORK}/build)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -DBRELLIX_BUILD_WEB=OFF
            -DBRELLIX_BUILD_BOARDS=OFF
        RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}") # CMake wraps its messages
    set(${out_status} ${status} PARENT_SCOPE)
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

set(who "brellix_add_chip_tests\\(fw\\):")
# A '.' for each ';', which would split the table.
set(semicolon_error "a path with '.' cannot pass through CMake's lists. rename")
set(refused
    [[ELF]] "${who} no value after ELF"
    [[ELF "" SCENARIOS scenarios]] "${who} no value after ELF"
    [[ELF fw.elf WIRING SCENARIOS scenarios]] "${who} no value after WIRING"
    [[ELF fw.elf MHZ "" SCENARIOS scenarios]] "${who} no value after MHZ"
    [[SCENARIOS scenarios]] "${who} ELF names no file"
    [[ELF fw.elf]] "${who} SCENARIOS names no scenario file or folder"
    [[ELF fw.elf COLOR blue SCENARIOS scenarios]] "${who} unknown arguments COLOR"
    [[ELF fw.elf WIRING spi SCENARIOS scenarios]] "${who} WIRING is keypad-shield, i2c-0x27, i2c-0x3f or a wiring file"
    [[ELF fw.elf WIRING boards/none.yaml SCENARIOS scenarios]] "${who} WIRING boards/none.yaml: there is no such file"
    [[ELF fw.elf WIRING diagram.json SCENARIOS scenarios]] "${who} WIRING diagram.json: there is no such file"
    [[ELF fw.elf MHZ 33 SCENARIOS scenarios]] "${who} MHZ is the chip's clock in MHz, 1-32, not '33'"
    [[ELF fw.elf MHZ 08 SCENARIOS scenarios]] "${who} MHZ is the chip's clock in MHz, 1-32, not '08'"
    [[ELF fw.elf SIZE 20x5 SCENARIOS scenarios]] "${who} SIZE is one of 8x1, 8x2, 16x1, 16x1-split, 16x2, 16x4, 20x1, 20x2, 20x4, 24x2, 40x1, 40x2, 40x4, not '20x5'"
    [[ELF fw.elf SIZE SCENARIOS scenarios]] "${who} no value after SIZE"
    [[ELF fw.elf MCU atmega9 SCENARIOS scenarios]] "${who} MCU is one of atmega328p, atmega168, .*, atmega2560, .*attiny85, not 'atmega9'"
    [[ELF fw.elf STRICT yes SCENARIOS scenarios]] "${who} unknown arguments yes"
    [[ELF fw.elf SCENARIOS nowhere]] "${who} SCENARIOS .*/nowhere: there is no such file or folder"
    [[ELF fw.elf SCENARIOS empty]] "${who} SCENARIOS folder .*/empty holds no .yaml or .yml file"
    [[ELF fw.elf SCENARIOS scenarios scenarios/b.yaml]] "${who} two scenario files are named b"
    [[ELF fw.elf SCENARIOS "${file_with_semicolon}"]] "${who} SCENARIOS scen/a.b.yaml: ${semicolon_error} the file"
    [[ELF fw.elf SCENARIOS ${file_with_semicolon}]] "${who} SCENARIOS scen/a.b.yaml: ${semicolon_error} the file"
    [[ELF fw.elf SCENARIOS scenarios ${folder_with_semicolon}]] "${who} SCENARIOS scen/c.d: ${semicolon_error} the folder"
    [[ELF fw.elf SCENARIOS scen/a]] "${who} SCENARIOS .*/scen/a: there is no such file or folder"
)
list(LENGTH refused length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET refused ${i} arguments)
    list(GET refused ${j} error)
    configure("brellix_add_chip_tests(fw ${arguments})" status text)
    if(status EQUAL 0 OR NOT text MATCHES "${error}")
        message(SEND_ERROR "brellix_add_chip_tests(fw ${arguments}) was not refused with\n"
            "  ${error}\nbut gave (${status}):\n${text}")
    endif()
endforeach()

# Without a runner (no tree, no package) the tests are made, and fail.
configure([[brellix_add_chip_tests(fw ELF fw.elf WIRING board.yaml MCU ATmega2560 MHZ 8 SIZE 20x4 STRICT SCENARIOS scenarios)]]
    status text)
if(NOT status EQUAL 0 OR NOT text MATCHES "brellix-run is missing")
    message(SEND_ERROR "the good call failed or did not warn (${status}):\n${text}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build -N OUTPUT_VARIABLE listed)
string(REGEX MATCHALL "fw\\.chip\\.[a-z]+" names "${listed}")
if(NOT names STREQUAL "fw.chip.a;fw.chip.b")
    message(SEND_ERROR "the folder gave the tests '${names}', not fw.chip.a and fw.chip.b:\n${listed}")
endif()
