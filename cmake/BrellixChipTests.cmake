# brellix_add_chip_tests: scenario tests of an AVR firmware built by any
# toolchain, run by brellix-run --avr in the chip host.
#
#   brellix_add_chip_tests(<name>
#       ELF <file|target|$<...>>      the firmware: a path (relative to the
#                                     calling folder's build folder), a
#                                     target's name, or a generator expression
#       [WIRING <name|file>]          keypad-shield (default), i2c-0x27,
#                                     i2c-0x3f, or a wiring file or diagram
#                                     (.json) (relative to the calling
#                                     CMakeLists.txt's folder)
#       [MCU <name>]                  the chip: atmega328p, atmega2560, ...
#                                     (over the wiring file's mcu: and the
#                                     ELF's .mmcu; atmega328p without them)
#       [MHZ <1-32>]                  the chip's clock (the .mmcu's, else 16)
#       [SIZE <cols>x<rows>]          the module's size over the wiring's:
#                                     8x1, 8x2, 16x1, 16x1-split, 16x2 (the
#                                     default), 16x4, 20x1, 20x2, 20x4, 24x2,
#                                     40x1, 40x2 or 40x4
#       [STRICT]                      an access the module drops as busy or a
#                                     write too fast for it fails the test
#       SCENARIOS <files or dirs...>) a folder gives its .yaml and .yml files,
#                                     found when configuring
#
# Gives the test <name>.chip.<stem> per scenario file, labelled chip. The
# chip host, brellix-simavr, links GPL-3 libsimavr and is in no package: in
# a Brellix build tree it is the tree's; with the installed package, one
# installed beside brellix-run (or in lib/brellix/), else one built here from
# the package's sources where libsimavr-dev is installed, else every test
# fails saying what is missing.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixArguments.cmake)
# The chips MCU takes, read from the table the runner has them in.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../chip/chip_mcu.cpp _brellix_chip_rows REGEX "^ +[A-Za-z0-9]*\\(?\\{?\"AT")
string(REGEX MATCHALL "\"at(mega|tiny)[0-9a-z]+\"" _brellix_chips "${_brellix_chip_rows}")
string(REPLACE "\"" "" _brellix_chips "${_brellix_chips}")

function(brellix_add_chip_tests name)
    set(where "brellix_add_chip_tests(${name})")
    brellix_parse_arguments(ARG "${where}" 1 "ELF;WIRING;MCU;MHZ;SIZE" "SCENARIOS" "" STRICT)
    if(NOT DEFINED ARG_ELF)
        message(FATAL_ERROR "${where}: ELF names no file: the firmware as its toolchain links it")
    endif()
    if(NOT ARG_SCENARIOS)
        message(FATAL_ERROR "${where}: SCENARIOS names no scenario file or folder")
    endif()

    set(elf "${ARG_ELF}")
    if(TARGET "${elf}")
        set(elf "$<TARGET_FILE:${elf}>")
    elseif(NOT elf MATCHES "^\\$<" AND NOT IS_ABSOLUTE "${elf}")
        set(elf "${CMAKE_CURRENT_BINARY_DIR}/${elf}")
    endif()
    set(options)
    if(DEFINED ARG_WIRING)
        set(wiring "${ARG_WIRING}")
        # The runner's rule: a path has a '/' or ends .yaml, .yml or .json.
        if(wiring MATCHES "/|\\.ya?ml$|\\.json$")
            cmake_path(ABSOLUTE_PATH wiring BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
            if(NOT EXISTS "${wiring}")
                message(FATAL_ERROR "${where}: WIRING ${ARG_WIRING}: there is no such file (${wiring})")
            endif()
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wiring}")
        elseif(NOT wiring MATCHES "^(keypad-shield|i2c-0x27|i2c-0x3f)$")
            message(FATAL_ERROR "${where}: WIRING is keypad-shield, i2c-0x27, i2c-0x3f or a wiring file "
                "(a path with a '/' or ending .yaml, .yml or .json), not '${wiring}'")
        endif()
        list(APPEND options "--wiring=${wiring}")
    endif()
    if(DEFINED ARG_MCU)
        string(TOLOWER "${ARG_MCU}" mcu)
        if(NOT mcu IN_LIST _brellix_chips)
            list(JOIN _brellix_chips ", " chips)
            message(FATAL_ERROR "${where}: MCU is one of ${chips}, not '${ARG_MCU}'")
        endif()
        list(APPEND options "--mcu=${mcu}")
    endif()
    if(DEFINED ARG_MHZ)
        if(NOT ARG_MHZ MATCHES "^[1-9][0-9]?$" OR ARG_MHZ GREATER 32)
            message(FATAL_ERROR "${where}: MHZ is the chip's clock in MHz, 1-32, not '${ARG_MHZ}'")
        endif()
        list(APPEND options "--mhz=${ARG_MHZ}")
    endif()
    if(DEFINED ARG_SIZE)
        set(sizes 8x1 8x2 16x1 16x1-split 16x2 16x4 20x1 20x2 20x4 24x2 40x1 40x2 40x4)
        if(NOT ARG_SIZE IN_LIST sizes)
            list(JOIN sizes ", " sizes)
            message(FATAL_ERROR "${where}: SIZE is one of ${sizes}, not '${ARG_SIZE}'")
        endif()
        list(APPEND options "--size=${ARG_SIZE}")
    endif()
    if(ARG_STRICT)
        list(APPEND options "--strict")
    endif()

    brellix_scenario_paths("${where}" ARG_SCENARIOS files FOLDERS)
    set(stems)
    foreach(file IN LISTS files)
        cmake_path(GET file STEM stem)
        if(stem IN_LIST stems)
            message(FATAL_ERROR "${where}: two scenario files are named ${stem}; each gives the test ${name}.chip.${stem}")
        endif()
        list(APPEND stems ${stem})
    endforeach()

    _brellix_chip_runner(run environment)
    foreach(file IN LISTS files)
        cmake_path(GET file STEM stem)
        if(run)
            add_test(NAME ${name}.chip.${stem} COMMAND ${run} --avr ${elf} ${options} ${file})
            if(environment)
                set_tests_properties(${name}.chip.${stem} PROPERTIES ENVIRONMENT "${environment}")
            endif()
        else()
            # A machine without the chip host must not pass as if the chip had run.
            add_test(NAME ${name}.chip.${stem} COMMAND ${CMAKE_COMMAND} -E echo
                "${name}.chip.${stem}: ${environment}")
            set_tests_properties(${name}.chip.${stem} PROPERTIES WILL_FAIL ON)
        endif()
        set_tests_properties(${name}.chip.${stem} PROPERTIES LABELS chip TIMEOUT 120)
    endforeach()
endfunction()

# _brellix_chip_runner(<run> <environment>): the runner's command line into
# <run>, and what its tests' environment needs (the chip host built here)
# into <environment>; <run> empty and <environment> the reason when there is
# no chip host.
function(_brellix_chip_runner run environment)
    set(missing "the chip host brellix-simavr is missing: install libsimavr-dev (Debian) and configure again")
    if(TARGET brellix-run)
        # A Brellix build tree: its runner, with the chip host copied beside it.
        if(NOT TARGET brellix-run-chip-host)
            set(${run} "" PARENT_SCOPE)
            set(${environment} "${missing}" PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET brellix-chip-tests-runner)
            add_custom_target(brellix-chip-tests-runner ALL)
            add_dependencies(brellix-chip-tests-runner brellix-run)
        endif()
        set(${run} "$<TARGET_FILE:brellix-run>" PARENT_SCOPE)
        set(${environment} "" PARENT_SCOPE)
        return()
    endif()
    # The installed package: its runner, and a chip host installed with it ...
    set(runner "${BRELLIX_RUN_PROGRAM}")
    if(NOT runner OR NOT EXISTS "${runner}")
        message(WARNING "brellix_add_chip_tests: brellix-run is missing from the package (${runner}); "
            "the chip tests will fail until then")
        set(${run} "" PARENT_SCOPE)
        set(${environment} "brellix-run is missing from the package (${runner})" PARENT_SCOPE)
        return()
    endif()
    set(${run} "${runner}" PARENT_SCOPE)
    cmake_path(GET runner PARENT_PATH bindir)
    if(EXISTS "${bindir}/brellix-simavr" OR EXISTS "${bindir}/../lib/brellix/brellix-simavr")
        set(${environment} "" PARENT_SCOPE)
        return()
    endif()
    # ... else one built here from the package's sources.
    if(BRELLIX_SIMAVR_INCLUDE AND BRELLIX_SIMAVR_LIBRARY)
        brellix_simavr(host)
        if(NOT TARGET brellix-chip-tests-host)
            add_custom_target(brellix-chip-tests-host ALL)
            add_dependencies(brellix-chip-tests-host brellix-simavr)
        endif()
        set(${environment} "BRELLIX_SIMAVR=${host}" PARENT_SCOPE)
        return()
    endif()
    message(WARNING "brellix_add_chip_tests: ${missing}; the chip tests will fail until then")
    set(${run} "" PARENT_SCOPE)
    set(${environment} "${missing}" PARENT_SCOPE)
endfunction()
