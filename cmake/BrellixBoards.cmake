# A firmware on the boards: the cross builds of target/, their tests and the
# footprint, for brellix_add_firmware; and the program that runs AVR images
# (tools/simavr/), which brellix_add_chip_tests builds too.
include_guard(GLOBAL)
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixBoardCommand.cmake)

# brellix_boards(): the boards, in the caller's scope: QEMU machine ->
# Cortex-M core (BRELLIX_ARM_BOARDS, BRELLIX_BOARD_CPU_<board>), AVR chips
# that simavr runs (BRELLIX_AVR_BOARDS), all of them
# (BRELLIX_KNOWN_BOARDS), and whether the tools of each kind are here
# (BRELLIX_BOARDS_ENABLED, BRELLIX_AVR_BOARDS_ENABLED). Another Cortex-M
# board is a linker script target/cortex-m/<board>.ld and a line here;
# another AVR chip, a name avr-gcc and simavr both know.
macro(brellix_boards)
    set(BRELLIX_ARM_BOARDS mps2-an385 microbit)
    set(BRELLIX_AVR_BOARDS atmega328p)
    set(BRELLIX_KNOWN_BOARDS ${BRELLIX_ARM_BOARDS} ${BRELLIX_AVR_BOARDS})
    set(BRELLIX_BOARD_CPU_mps2-an385 cortex-m3)
    set(BRELLIX_BOARD_CPU_microbit cortex-m0plus) # the core QEMU's nRF51 runs is ARMv6-M
    set(BRELLIX_BOARD_CPU_atmega328p avr5)        # the chip's core family
    if(BRELLIX_BUILD_BOARDS AND BRELLIX_ARM_GXX AND BRELLIX_ARM_NM AND BRELLIX_QEMU_ARM)
        set(BRELLIX_BOARDS_ENABLED ON)
    else()
        set(BRELLIX_BOARDS_ENABLED OFF)
    endif()
    if(BRELLIX_BUILD_BOARDS AND BRELLIX_AVR_GXX AND BRELLIX_AVR_NM AND BRELLIX_AVR_LIBC AND BRELLIX_SIMAVR_INCLUDE
       AND BRELLIX_SIMAVR_LIBRARY)
        set(BRELLIX_AVR_BOARDS_ENABLED ON)
    else()
        set(BRELLIX_AVR_BOARDS_ENABLED OFF)
    endif()
endmacro()
brellix_boards()

# _brellix_firmware_boards(<name> <pool_size> <sources> <scenarios> <boards>)
# <name>-boards: per board whose tools are here (the others are left out,
# as the configure step said) a cross build with one image per scenario,
# the footprint image and, on an AVR, the images to flash. The target keeps
# the boards built (BRELLIX_BOARDS) and each one's properties.
function(_brellix_firmware_boards name pool_size sources scenarios boards)
    brellix_boards()
    set(built)
    foreach(board IN LISTS boards)
        if(board IN_LIST BRELLIX_AVR_BOARDS AND BRELLIX_AVR_BOARDS_ENABLED
           OR board IN_LIST BRELLIX_ARM_BOARDS AND BRELLIX_BOARDS_ENABLED)
            list(APPEND built ${board})
        endif()
    endforeach()
    if(NOT built)
        return()
    endif()
    add_custom_target(${name}-boards)
    set_property(TARGET ${name}-boards PROPERTY BRELLIX_BOARDS ${built})
    foreach(board IN LISTS built)
        _brellix_board_build(${name} ${board} "${pool_size}" "${sources}" "${scenarios}")
    endforeach()
endfunction()

# _brellix_board_build(<name> <board> <pool_size> <sources> <scenarios>):
# the cross build of target/ for one board, a part of <name>-boards, which
# gets the board's properties: its build folder (BRELLIX_BOARD_DIR_<board>),
# the command that runs its images, but for the image
# (BRELLIX_BOARD_RUN_<board>), and the emulator as BrellixRunBoard.cmake
# takes it (BRELLIX_BOARD_EMULATOR_<board>: -DQEMU=... or -DSIMAVR=...).
function(_brellix_board_build name board pool_size sources scenarios)
    brellix_boards()
    brellix_root(root)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-boards/${board})
    if(board IN_LIST BRELLIX_AVR_BOARDS)
        brellix_simavr(simavr)
        set(toolchain -DCMAKE_TOOLCHAIN_FILE=${root}/cmake/avr.cmake -DBRELLIX_AVR_MCU=${board})
        brellix_board_command(run_image ${board} SIMAVR ${simavr})
        set(emulator -DSIMAVR=${simavr})
        set(runs_on brellix-simavr)
    else()
        set(toolchain -DCMAKE_TOOLCHAIN_FILE=${root}/cmake/arm-none-eabi.cmake
            -DBRELLIX_ARM_CPU=${BRELLIX_BOARD_CPU_${board}})
        brellix_board_command(run_image ${board} QEMU ${BRELLIX_QEMU_ARM})
        set(emulator -DQEMU=${BRELLIX_QEMU_ARM})
        set(runs_on)
    endif()
    string(REPLACE ";" "|" sources "${sources}")
    string(REPLACE ";" "|" scenarios "${scenarios}")
    ExternalProject_Add(${name}-board-${board}
        SOURCE_DIR ${root}/target
        BINARY_DIR ${dir}
        PREFIX ${dir}-prefix
        LIST_SEPARATOR |
        CMAKE_ARGS
            ${toolchain}
            -DBRELLIX_BOARD=${board}
            -DBRELLIX_RUN=$<TARGET_FILE:${name}-run>
            -DBRELLIX_FIRMWARE_SOURCES=${sources}
            -DBRELLIX_SCENARIOS=${scenarios}
            -DBRELLIX_POOL_SIZE=${pool_size}
            -DBRELLIX_FIRMWARE_NAME=${name}
            -DBRELLIX_WARNINGS_AS_ERRORS=${BRELLIX_WARNINGS_AS_ERRORS}
        # The sub-build tracks its own sources; let it look every time.
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        DEPENDS ${name}-run ${runs_on}
    )
    add_dependencies(${name}-boards ${name}-board-${board})
    set_target_properties(${name}-boards PROPERTIES BRELLIX_BOARD_DIR_${board} ${dir}
        BRELLIX_BOARD_RUN_${board} "${run_image}" BRELLIX_BOARD_EMULATOR_${board} ${emulator})
endfunction()

# _brellix_board_tests(<name> <scenarios>): per board of <name>-boards the
# test <name>.<board>.<stem> of each scenario, comparing the board's panels
# with the host's --replay byte for byte.
function(_brellix_board_tests name scenarios)
    if(NOT TARGET ${name}-boards)
        return()
    endif()
    get_target_property(boards ${name}-boards BRELLIX_BOARDS)
    foreach(board IN LISTS boards)
        get_target_property(dir ${name}-boards BRELLIX_BOARD_DIR_${board})
        get_target_property(emulator ${name}-boards BRELLIX_BOARD_EMULATOR_${board})
        foreach(scenario IN LISTS scenarios)
            cmake_path(GET scenario STEM stem)
            add_test(NAME ${name}.${board}.${stem}
                COMMAND ${CMAKE_COMMAND}
                    ${emulator} -DMACHINE=${board} -DIMAGE=${dir}/${stem}.elf
                    -DRUN=$<TARGET_FILE:${name}-run> -DSCENARIO=${scenario}
                    -DWORK_DIR=${dir}-tests/${stem}
                    "-DREBUILD=cmake --build ${CMAKE_BINARY_DIR} --target ${name}-boards"
                    -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BrellixRunBoard.cmake)
            set_tests_properties(${name}.${board}.${stem} PROPERTIES LABELS board TIMEOUT 120)
        endforeach()
    endforeach()
endfunction()

# _brellix_firmware_footprint(<name> <scenarios>): <name>-footprint, the
# flash and RAM per object on each board of <name>-boards, and the stack
# each board used in the image of the first scenario.
function(_brellix_firmware_footprint name scenarios)
    if(NOT TARGET ${name}-boards)
        return()
    endif()
    brellix_boards()
    brellix_root(root)
    set(footprint ${root}/tools/footprint/footprint.sh)
    get_target_property(boards ${name}-boards BRELLIX_BOARDS)
    set(commands)
    foreach(board IN LISTS boards)
        get_target_property(dir ${name}-boards BRELLIX_BOARD_DIR_${board})
        list(APPEND commands
            COMMAND ${CMAKE_COMMAND} -E echo "${board} (${BRELLIX_BOARD_CPU_${board}}):"
            COMMAND ${footprint} table ${dir}/footprint/brellix-footprint.map)
        if(scenarios)
            list(GET scenarios 0 first)
            cmake_path(GET first STEM stem)
            get_target_property(run_image ${name}-boards BRELLIX_BOARD_RUN_${board})
            list(APPEND commands COMMAND ${footprint} stack ${board} ${run_image} ${dir}/${stem}.elf)
        endif()
    endforeach()
    add_custom_target(${name}-footprint ${commands}
        COMMENT "Footprint of ${name} on each board, and the stack each board image used"
        VERBATIM)
    add_dependencies(${name}-footprint ${name}-boards)
endfunction()

# brellix_simavr(<var>): the program that runs AVR images (tools/simavr/),
# built once per build tree as a project of its own; its path into <var>.
function(brellix_simavr var)
    brellix_root(root)
    set(dir ${CMAKE_BINARY_DIR}/brellix-simavr)
    if(NOT TARGET brellix-simavr)
        ExternalProject_Add(brellix-simavr
            SOURCE_DIR ${root}/tools/simavr
            BINARY_DIR ${dir}
            PREFIX ${dir}-prefix
            CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
                -DBRELLIX_SIMAVR_INCLUDE=${BRELLIX_SIMAVR_INCLUDE} -DBRELLIX_SIMAVR_LIBRARY=${BRELLIX_SIMAVR_LIBRARY}
            BUILD_ALWAYS ON
            INSTALL_COMMAND "")
    endif()
    set(${var} ${dir}/brellix-simavr PARENT_SCOPE)
endfunction()
