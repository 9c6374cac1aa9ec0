# brellix_add_firmware: everything Brellix builds for one firmware.
#
#   brellix_add_firmware(<name>
#       SOURCES <files...>             the firmware: defines MenuSetup()
#       [SCENARIOS <yaml files...>]    one CTest test each, on the host and per board
#       [BOARDS <board...>]            mps2-an385, microbit, atmega328p
#       [CAPTION <window caption>]     default: <name>
#       [VERSION <version>]            the firmware's, in its About box
#       [POOL_SIZE <bytes>])           the scratch pool, 1-255 (default 16)
#
# Gives <name> (the window, when the window is built), <name>-run (the
# scenario runner, brellix-run's command line), <name>.html (the firmware in
# one web page, when clang and wasm-ld are there; in the caller's
# BRELLIX_WEB_OUTPUT_DIRECTORY if set), the test <name>.scenario.<stem>
# per scenario; per board a cross build with one image per scenario and the
# test <name>.<board>.<stem>, comparing the board's panels with the host's
# --replay byte for byte; <name>-boards (every image) and <name>-footprint
# (flash and RAM per object on each board, and the stack each board used).
# Relative paths are taken from the calling CMakeLists.txt's folder.
include_guard(GLOBAL)
include(ExternalProject)
# The function runs in its caller's scope, wherever this file was included.
set_property(GLOBAL PROPERTY BRELLIX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set_property(GLOBAL PROPERTY BRELLIX_VERSION ${BRELLIX_VERSION})

option(BRELLIX_BUILD_BOARDS "Build and test the board images of firmwares that name BOARDS" ON)
find_program(BRELLIX_ARM_GXX arm-none-eabi-g++)
find_program(BRELLIX_ARM_NM arm-none-eabi-nm)
find_program(BRELLIX_QEMU_ARM qemu-system-arm)
if(NOT BRELLIX_ARM_GXX OR NOT BRELLIX_ARM_NM OR NOT BRELLIX_QEMU_ARM)
    message(STATUS "Brellix Cortex-M board images skipped: they need gcc-arm-none-eabi and qemu-system-arm")
endif()
find_program(BRELLIX_AVR_GXX avr-g++)
find_program(BRELLIX_AVR_NM avr-nm)
find_path(BRELLIX_AVR_LIBC avr/io.h PATHS /usr/lib/avr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(BRELLIX_SIMAVR_INCLUDE sim_avr.h PATH_SUFFIXES simavr)
find_library(BRELLIX_SIMAVR_LIBRARY simavr)
if(NOT BRELLIX_AVR_GXX OR NOT BRELLIX_AVR_NM OR NOT BRELLIX_AVR_LIBC OR NOT BRELLIX_SIMAVR_INCLUDE
   OR NOT BRELLIX_SIMAVR_LIBRARY)
    message(STATUS "Brellix AVR board images skipped: they need gcc-avr, avr-libc and libsimavr-dev")
endif()

# Sets, in the caller's scope, what brellix_add_firmware and the tests use.
macro(brellix_context)
    get_property(_brellix_cmake_dir GLOBAL PROPERTY BRELLIX_CMAKE_DIR)
    get_property(BRELLIX_VERSION GLOBAL PROPERTY BRELLIX_VERSION)
    include(${_brellix_cmake_dir}/BrellixDevice.cmake)
    include(${_brellix_cmake_dir}/BrellixWeb.cmake)
    # The boards: QEMU machine -> Cortex-M core, and AVR chips that simavr
    # runs. Another Cortex-M board is a linker script target/<board>.ld and
    # a line here; another AVR chip, a name avr-gcc and simavr both know.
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
    if(BRELLIX_BUILD_BOARDS AND BRELLIX_AVR_GXX AND BRELLIX_AVR_NM AND BRELLIX_AVR_LIBC AND BRELLIX_SIMAVR_INCLUDE AND BRELLIX_SIMAVR_LIBRARY)
        set(BRELLIX_AVR_BOARDS_ENABLED ON)
    else()
        set(BRELLIX_AVR_BOARDS_ENABLED OFF)
    endif()
endmacro()
brellix_context()

function(brellix_add_firmware name)
    brellix_context()
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "CAPTION;VERSION;POOL_SIZE" "SOURCES;SCENARIOS;BOARDS")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "brellix_add_firmware(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "brellix_add_firmware(${name}): SOURCES names no file; a firmware defines MenuSetup()")
    endif()
    if(DEFINED ARG_POOL_SIZE AND NOT ARG_POOL_SIZE MATCHES "^[0-9]+$" OR ARG_POOL_SIZE GREATER 255
       OR ARG_POOL_SIZE STREQUAL "0")
        message(FATAL_ERROR "brellix_add_firmware(${name}): POOL_SIZE must be 1-255, not '${ARG_POOL_SIZE}'")
    endif()
    if(DEFINED ARG_VERSION AND NOT ARG_VERSION MATCHES "^[0-9A-Za-z][0-9A-Za-z.+~-]*$")
        message(FATAL_ERROR "brellix_add_firmware(${name}): VERSION must be letters, digits and . + ~ -, not '${ARG_VERSION}'")
    endif()
    foreach(board IN LISTS ARG_BOARDS)
        if(NOT board IN_LIST BRELLIX_KNOWN_BOARDS)
            message(FATAL_ERROR "brellix_add_firmware(${name}): unknown board '${board}' (known: ${BRELLIX_KNOWN_BOARDS})")
        endif()
    endforeach()
    if(NOT DEFINED ARG_CAPTION)
        set(ARG_CAPTION ${name})
    endif()
    foreach(list IN ITEMS ARG_SOURCES ARG_SCENARIOS)
        set(absolute)
        foreach(file IN LISTS ${list})
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
            list(APPEND absolute ${file})
        endforeach()
        set(${list} ${absolute})
    endforeach()

    brellix_firmware_library(${name}_firmware OBJECT POOL_SIZE "${ARG_POOL_SIZE}" SOURCES ${ARG_SOURCES})

    if(TARGET Brellix::window)
        add_executable(${name} ${BRELLIX_ROOT}/host/main.cpp)
        string(REPLACE "\\" "\\\\" caption "${ARG_CAPTION}")
        string(REPLACE "\"" "\\\"" caption "${caption}")
        target_compile_definitions(${name} PRIVATE "BRELLIX_CAPTION=\"${caption}\"")
        target_compile_definitions(${name} PRIVATE "BRELLIX_FIRMWARE_VERSION=\"${ARG_VERSION}\"")
        target_link_libraries(${name} PRIVATE ${name}_firmware Brellix::window)
    endif()

    add_executable(${name}-run ${BRELLIX_ROOT}/runner/main.cpp)
    target_link_libraries(${name}-run PRIVATE ${name}_firmware Brellix::runner)
    target_compile_definitions(${name}-run PRIVATE BRELLIX_VERSION="${BRELLIX_VERSION}")
    # Each scenario file runs in a forked child: symbols bound once, before
    # the first fork, are not looked up again in every child.
    target_link_options(${name}-run PRIVATE -Wl,-z,now)
    # The C++ runtime linked in: loading the shared one costs more than the
    # whole run of a short scenario. The screenshot module, opened later,
    # brings its own; they share only a C interface.
    target_link_options(${name}-run PRIVATE -static-libstdc++ -static-libgcc)
    # brellix-run loads its screenshot module from beside itself.
    if(TARGET Brellix::screenshot)
        add_custom_command(TARGET ${name}-run POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Brellix::screenshot> $<TARGET_FILE_DIR:${name}-run>
            VERBATIM)
    endif()

    set(web_dir ${CMAKE_CURRENT_BINARY_DIR})
    if(BRELLIX_WEB_OUTPUT_DIRECTORY)
        set(web_dir ${BRELLIX_WEB_OUTPUT_DIRECTORY})
    endif()
    brellix_add_web_page(${name} SOURCES ${BRELLIX_ENGINE_SOURCES} ${ARG_SOURCES} CAPTION "${ARG_CAPTION}"
        FIRMWARE ${name}_firmware OUTPUT_DIRECTORY ${web_dir})
    set(${name}_HTML ${${name}_HTML} PARENT_SCOPE)

    foreach(scenario IN LISTS ARG_SCENARIOS)
        cmake_path(GET scenario STEM stem)
        file(STRINGS ${scenario} screenshots REGEX "take-screenshot")
        if(screenshots AND NOT TARGET Brellix::screenshot)
            continue() # screenshots come with the window
        endif()
        # A failure shows its trace in the log, and leaves its trace and
        # images in the build tree, never beside the scenario.
        add_test(NAME ${name}.scenario.${stem}
            COMMAND ${name}-run --quiet --trace-failed --artifacts ${CMAKE_CURRENT_BINARY_DIR}/${name}-artifacts
                ${scenario})
    endforeach()

    # Boards whose tools are missing are left out, as the configure step said.
    set(boards)
    foreach(board IN LISTS ARG_BOARDS)
        if(board IN_LIST BRELLIX_AVR_BOARDS AND BRELLIX_AVR_BOARDS_ENABLED
           OR board IN_LIST BRELLIX_ARM_BOARDS AND BRELLIX_BOARDS_ENABLED)
            list(APPEND boards ${board})
        endif()
    endforeach()
    if(NOT boards)
        return()
    endif()
    add_custom_target(${name}-boards)
    set(footprint_commands)
    string(REPLACE ";" "|" sources "${ARG_SOURCES}")
    string(REPLACE ";" "|" scenarios "${ARG_SCENARIOS}")
    foreach(board IN LISTS boards)
        set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-boards/${board})
        if(board IN_LIST BRELLIX_AVR_BOARDS)
            brellix_simavr(simavr)
            set(toolchain -DCMAKE_TOOLCHAIN_FILE=${BRELLIX_ROOT}/cmake/avr.cmake -DBRELLIX_AVR_MCU=${board})
            set(run_image ${simavr} ${board}) # followed by the image
            set(run_test -DSIMAVR=${simavr})
            set(runs_on brellix-simavr)
        else()
            set(toolchain -DCMAKE_TOOLCHAIN_FILE=${BRELLIX_ROOT}/cmake/arm-none-eabi.cmake
                -DBRELLIX_ARM_CPU=${BRELLIX_BOARD_CPU_${board}})
            set(run_image ${BRELLIX_QEMU_ARM} -M ${board} -nographic -monitor none -serial none
                -semihosting-config enable=on,target=native -kernel)
            set(run_test -DQEMU=${BRELLIX_QEMU_ARM})
            set(runs_on)
        endif()
        ExternalProject_Add(${name}-board-${board}
            SOURCE_DIR ${BRELLIX_ROOT}/target
            BINARY_DIR ${dir}
            PREFIX ${dir}-prefix
            LIST_SEPARATOR |
            CMAKE_ARGS
                ${toolchain}
                -DBRELLIX_BOARD=${board}
                -DBRELLIX_RUN=$<TARGET_FILE:${name}-run>
                -DBRELLIX_FIRMWARE_SOURCES=${sources}
                -DBRELLIX_SCENARIOS=${scenarios}
                -DBRELLIX_POOL_SIZE=${ARG_POOL_SIZE}
                -DBRELLIX_WARNINGS_AS_ERRORS=${BRELLIX_WARNINGS_AS_ERRORS}
            # The sub-build tracks its own sources; let it look every time.
            BUILD_ALWAYS ON
            INSTALL_COMMAND ""
            DEPENDS ${name}-run ${runs_on}
        )
        add_dependencies(${name}-boards ${name}-board-${board})
        set_property(TARGET ${name}-boards PROPERTY BRELLIX_BOARD_DIR_${board} ${dir})

        foreach(scenario IN LISTS ARG_SCENARIOS)
            cmake_path(GET scenario STEM stem)
            add_test(NAME ${name}.${board}.${stem}
                COMMAND ${CMAKE_COMMAND}
                    ${run_test} -DMACHINE=${board} -DIMAGE=${dir}/${stem}.elf
                    -DRUN=$<TARGET_FILE:${name}-run> -DSCENARIO=${scenario}
                    -DWORK_DIR=${dir}-tests/${stem}
                    -P ${BRELLIX_ROOT}/cmake/BrellixRunBoard.cmake)
            set_tests_properties(${name}.${board}.${stem} PROPERTIES LABELS board TIMEOUT 120)
        endforeach()

        list(APPEND footprint_commands
            COMMAND ${CMAKE_COMMAND} -E echo "${board} (${BRELLIX_BOARD_CPU_${board}}):"
            COMMAND ${BRELLIX_ROOT}/bench/footprint/footprint.sh table ${dir}/footprint/brellix-footprint.map)
        if(ARG_SCENARIOS)
            list(GET ARG_SCENARIOS 0 first)
            cmake_path(GET first STEM stem)
            list(APPEND footprint_commands
                COMMAND ${BRELLIX_ROOT}/bench/footprint/footprint.sh stack ${board} ${run_image} ${dir}/${stem}.elf)
        endif()
    endforeach()
    add_custom_target(${name}-footprint ${footprint_commands}
        COMMENT "Footprint of ${name} on each board, and the stack each board image used"
        VERBATIM)
    add_dependencies(${name}-footprint ${name}-boards)
endfunction()

# brellix_simavr(<var>): the program that runs AVR images (target/simavr/),
# built once per build tree as a project of its own; its path into <var>.
function(brellix_simavr var)
    set(dir ${CMAKE_BINARY_DIR}/brellix-simavr)
    if(NOT TARGET brellix-simavr)
        ExternalProject_Add(brellix-simavr
            SOURCE_DIR ${BRELLIX_ROOT}/target/simavr
            BINARY_DIR ${dir}
            PREFIX ${dir}-prefix
            CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
                -DBRELLIX_SIMAVR_INCLUDE=${BRELLIX_SIMAVR_INCLUDE} -DBRELLIX_SIMAVR_LIBRARY=${BRELLIX_SIMAVR_LIBRARY}
            BUILD_ALWAYS ON
            INSTALL_COMMAND "")
    endif()
    set(${var} ${dir}/brellix-simavr PARENT_SCOPE)
endfunction()
