# brellix_add_firmware: everything Brellix builds for one firmware.
#
#   brellix_add_firmware(<name>
#       SOURCES <files...>             the firmware: defines MenuSetup()
#       [SCENARIOS <yaml files...>]    one CTest test each, on the host and per board
#       [BOARDS <board...>]            mps2-an385, microbit, atmega328p
#       [CAPTION <window caption>]     default: <name>
#       [VERSION <version>]            the firmware's, in its About box
#       [POOL_SIZE <bytes>]            the scratch pool, 1-255 (default 16)
#       [KEYS <plus> <minus> <switch> <ok> <cancel>]
#                                      the keys' labels in the window and the
#                                      page (default + - 切换 确定 取消)
#       [LOOK classic|module]          how the panel shows (default classic)
#       [ROM a00|a02]                  the module's character ROM (default a00)
#       [COLORS yellow-green|blue])    the module's glass (default yellow-green)
#                                      the defaults of the window, the runner
#                                      and the page; --look, --rom and
#                                      --colors override them
#
# Gives <name> (the window, when the window is built and the caller's
# BRELLIX_WINDOWS is not OFF), <name>-run (the
# scenario runner, brellix-run's command line), <name>.html (the firmware in
# one web page, when clang and wasm-ld are there and the caller's
# BRELLIX_WEB_PAGES is not OFF; in the caller's BRELLIX_WEB_OUTPUT_DIRECTORY
# if set), the test <name>.scenario.<stem>
# per scenario; per board a cross build with one image per scenario and the
# test <name>.<board>.<stem>, comparing the board's panels with the host's
# --replay byte for byte; on atmega328p also the images to flash on a real
# board, <name>-atmega328p-shield and <name>-atmega328p-i2c (.elf and .hex;
# docs/boards.md); <name>-boards (every image) and <name>-footprint
# (flash and RAM per object on each board, and the stack each board used).
# Relative paths are taken from the calling CMakeLists.txt's folder.
include_guard(GLOBAL)
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixArguments.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixBoardCommand.cmake)
# brellix_add_chip_tests: any toolchain's ATmega328P firmware under --avr.
include(${CMAKE_CURRENT_LIST_DIR}/BrellixChipTests.cmake)

# Every cache entry of brellix_add_firmware, in one place: what to build, and
# the tools each part needs. A part whose tools are missing is left out, and
# the configure step says which Debian packages bring them.
option(BRELLIX_BUILD_BOARDS "Build and test the board images of firmwares that name BOARDS" ON)
option(BRELLIX_BUILD_WEB "Build a web page of every firmware" ON)
find_program(BRELLIX_ARM_GXX arm-none-eabi-g++)
find_program(BRELLIX_ARM_NM arm-none-eabi-nm)
find_program(BRELLIX_QEMU_ARM qemu-system-arm)
find_program(BRELLIX_AVR_GXX avr-g++)
find_program(BRELLIX_AVR_NM avr-nm)
find_path(BRELLIX_AVR_LIBC avr/io.h PATHS /usr/lib/avr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(BRELLIX_SIMAVR_INCLUDE sim_avr.h PATH_SUFFIXES simavr)
find_library(BRELLIX_SIMAVR_LIBRARY simavr)
find_program(BRELLIX_WASM_CXX NAMES clang++-14 clang++)
find_program(BRELLIX_WASM_LD NAMES wasm-ld-14 wasm-ld)

if(NOT BRELLIX_ARM_GXX OR NOT BRELLIX_ARM_NM OR NOT BRELLIX_QEMU_ARM)
    message(STATUS "Brellix Cortex-M board images skipped: they need gcc-arm-none-eabi and qemu-system-arm")
endif()
if(NOT BRELLIX_AVR_GXX OR NOT BRELLIX_AVR_NM OR NOT BRELLIX_AVR_LIBC OR NOT BRELLIX_SIMAVR_INCLUDE
   OR NOT BRELLIX_SIMAVR_LIBRARY)
    message(STATUS "Brellix AVR board images skipped: they need gcc-avr, avr-libc and libsimavr-dev")
endif()

# Once, wherever this file was included; the functions run in their callers'
# scopes, so brellix_context hands them what the helpers set.
include(${CMAKE_CURRENT_LIST_DIR}/BrellixDevice.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixWeb.cmake)
set_property(GLOBAL PROPERTY _BRELLIX_CONTEXT BRELLIX_VERSION BRELLIX_ROOT BRELLIX_SOURCE_ROOT
    BRELLIX_ENGINE_SOURCES BRELLIX_FIRMWARE_OPTIONS BRELLIX_WEB_ENABLED)
get_property(_brellix_context GLOBAL PROPERTY _BRELLIX_CONTEXT)
foreach(var IN LISTS _brellix_context)
    set_property(GLOBAL PROPERTY _${var} "${${var}}")
endforeach()

# Sets, in the caller's scope, what brellix_add_firmware and the tests use.
macro(brellix_context)
    get_property(_brellix_context GLOBAL PROPERTY _BRELLIX_CONTEXT)
    foreach(_brellix_var IN LISTS _brellix_context)
        get_property(${_brellix_var} GLOBAL PROPERTY _${_brellix_var})
    endforeach()
    # The boards: QEMU machine -> Cortex-M core, and AVR chips that simavr
    # runs. Another Cortex-M board is a linker script target/cortex-m/<board>.ld and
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
    brellix_parse_arguments(ARG "brellix_add_firmware(${name})" 1 "CAPTION;VERSION;POOL_SIZE;LOOK;ROM;COLORS"
        "SOURCES;SCENARIOS;BOARDS;KEYS" "SCENARIOS;BOARDS")
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "brellix_add_firmware(${name}): SOURCES names no file; a firmware defines MenuSetup()")
    endif()
    # Decimal only: a leading 0 would reach the compiler as octal.
    if(DEFINED ARG_POOL_SIZE AND (NOT ARG_POOL_SIZE MATCHES "^[1-9][0-9]?[0-9]?$" OR ARG_POOL_SIZE GREATER 255))
        message(FATAL_ERROR "brellix_add_firmware(${name}): POOL_SIZE must be a decimal number 1-255, not '${ARG_POOL_SIZE}'")
    endif()
    if(DEFINED ARG_KEYS OR "KEYS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
        brellix_key_labels(${name} "${ARG_KEYS}")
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
    brellix_look_choices("brellix_add_firmware(${name})" ARG)
    set(look_definitions BRELLIX_DEFAULT_LOOK="${ARG_LOOK}" BRELLIX_DEFAULT_ROM="${ARG_ROM}"
        BRELLIX_DEFAULT_COLORS="${ARG_COLORS}")
    brellix_caption_literal(${name} "${ARG_CAPTION}" caption_literal)
    set(absolute)
    foreach(file IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        list(APPEND absolute ${file})
    endforeach()
    set(ARG_SOURCES ${absolute})
    brellix_scenario_paths("brellix_add_firmware(${name})" ARG_SCENARIOS ARG_SCENARIOS)

    brellix_firmware_library(${name}_firmware OBJECT POOL_SIZE "${ARG_POOL_SIZE}" SOURCES ${ARG_SOURCES})

    if(TARGET Brellix::window AND (NOT DEFINED BRELLIX_WINDOWS OR BRELLIX_WINDOWS))
        add_executable(${name} ${BRELLIX_ROOT}/host/main.cpp)
        # The caption and the version by header, not by -D: no shell, make
        # or compiler command line sees them.
        set(caption_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-caption)
        brellix_write_if_changed(${caption_dir}/brellix_caption.h
            "// The caption and version of the ${name} window, written by brellix_add_firmware.\n#define BRELLIX_CAPTION \"${caption_literal}\"\n#define BRELLIX_FIRMWARE_VERSION \"${ARG_VERSION}\"\n")
        target_include_directories(${name} PRIVATE ${caption_dir})
        target_link_libraries(${name} PRIVATE ${name}_firmware Brellix::window)
        target_compile_definitions(${name} PRIVATE ${look_definitions})
        brellix_link_module(${name})
    endif()

    if(TARGET ${name} AND TARGET ${name}_keys)
        target_link_libraries(${name} PRIVATE ${name}_keys) # taken before the window's own labels
    endif()

    add_executable(${name}-run ${BRELLIX_ROOT}/runner/main.cpp)
    target_link_libraries(${name}-run PRIVATE ${name}_firmware Brellix::runner)
    target_compile_definitions(${name}-run PRIVATE ${look_definitions})
    brellix_link_module(${name}-run)
    # Each scenario file runs in a forked child: symbols bound once, before
    # the first fork, are not looked up again in every child.
    target_link_options(${name}-run PRIVATE -Wl,-z,now)
    # The C++ runtime linked in: loading the shared one costs more than the
    # whole run of a short scenario. The screenshot module, opened later,
    # brings its own; they share only a C interface.
    target_link_options(${name}-run PRIVATE -static-libstdc++ -static-libgcc)
    # Of that runtime, only what the runner calls: fewer pages to touch at start.
    target_link_options(${name}-run PRIVATE -Wl,--gc-sections)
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
    if(NOT DEFINED BRELLIX_WEB_PAGES OR BRELLIX_WEB_PAGES)
        brellix_add_web_page(${name} SOURCES ${BRELLIX_ENGINE_SOURCES} ${ARG_SOURCES} CAPTION "${ARG_CAPTION}"
            FIRMWARE ${name}_firmware OUTPUT_DIRECTORY ${web_dir}
            LOOK ${ARG_LOOK} ROM ${ARG_ROM} COLORS ${ARG_COLORS})
        set(${name}_HTML ${${name}_HTML} PARENT_SCOPE)
    endif()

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
        # The runner stops a device after 60 s of its own; this is for a
        # runner that cannot.
        set_tests_properties(${name}.scenario.${stem} PROPERTIES TIMEOUT 90)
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
            brellix_board_command(run_image ${board} SIMAVR ${simavr}) # followed by the image
            set(run_test -DSIMAVR=${simavr})
            set(runs_on brellix-simavr)
        else()
            set(toolchain -DCMAKE_TOOLCHAIN_FILE=${BRELLIX_ROOT}/cmake/arm-none-eabi.cmake
                -DBRELLIX_ARM_CPU=${BRELLIX_BOARD_CPU_${board}})
            brellix_board_command(run_image ${board} QEMU ${BRELLIX_QEMU_ARM}) # followed by the image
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
                -DBRELLIX_FIRMWARE_NAME=${name}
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
                    "-DREBUILD=cmake --build ${CMAKE_BINARY_DIR} --target ${name}-boards"
                    -P ${BRELLIX_ROOT}/cmake/BrellixRunBoard.cmake)
            set_tests_properties(${name}.${board}.${stem} PROPERTIES LABELS board TIMEOUT 120)
        endforeach()

        list(APPEND footprint_commands
            COMMAND ${CMAKE_COMMAND} -E echo "${board} (${BRELLIX_BOARD_CPU_${board}}):"
            COMMAND ${BRELLIX_ROOT}/tools/footprint/footprint.sh table ${dir}/footprint/brellix-footprint.map)
        if(ARG_SCENARIOS)
            list(GET ARG_SCENARIOS 0 first)
            cmake_path(GET first STEM stem)
            list(APPEND footprint_commands
                COMMAND ${BRELLIX_ROOT}/tools/footprint/footprint.sh stack ${board} ${run_image} ${dir}/${stem}.elf)
        endif()
    endforeach()
    add_custom_target(${name}-footprint ${footprint_commands}
        COMMENT "Footprint of ${name} on each board, and the stack each board image used"
        VERBATIM)
    add_dependencies(${name}-footprint ${name}-boards)
endfunction()

# brellix_link_module(<target>): the module model (the module look's panel
# and renderer) into a firmware's window or runner, from this build tree or
# an installed package.
function(brellix_link_module target)
    if(TARGET brellix_module)
        target_link_libraries(${target} PRIVATE brellix_module)
    elseif(TARGET Brellix::module)
        target_link_libraries(${target} PRIVATE Brellix::module)
    endif()
endfunction()

# brellix_caption_literal(<firmware> <caption> <var>): the caption's bytes as
# the inside of a C string literal, every byte but letters, digits and spaces
# as a three-digit octal escape, so no byte can end the literal or join the
# next escape. Control characters have no place in a window's title.
function(brellix_caption_literal firmware caption var)
    string(HEX "${caption}" hex)
    string(LENGTH "${hex}" length)
    set(literal "")
    set(pos 0)
    while(pos LESS length)
        string(SUBSTRING "${hex}" ${pos} 2 byte_hex)
        math(EXPR byte "0x${byte_hex}")
        if(byte LESS 32 OR byte EQUAL 127)
            message(FATAL_ERROR "brellix_add_firmware(${firmware}): CAPTION holds a control character (0x${byte_hex}); "
                "a window's caption is one line of text")
        endif()
        if((byte GREATER_EQUAL 48 AND byte LESS_EQUAL 57) OR (byte GREATER_EQUAL 65 AND byte LESS_EQUAL 90)
           OR (byte GREATER_EQUAL 97 AND byte LESS_EQUAL 122) OR byte EQUAL 32)
            string(ASCII ${byte} char)
            string(APPEND literal "${char}")
        else()
            math(EXPR high "${byte} >> 6")
            math(EXPR middle "(${byte} >> 3) & 7")
            math(EXPR low "${byte} & 7")
            string(APPEND literal "\\${high}${middle}${low}")
        endif()
        math(EXPR pos "${pos} + 2")
    endwhile()
    set(${var} "${literal}" PARENT_SCOPE)
endfunction()

# brellix_simavr(<var>): the program that runs AVR images (tools/simavr/),
# built once per build tree as a project of its own; its path into <var>.
function(brellix_simavr var)
    set(dir ${CMAKE_BINARY_DIR}/brellix-simavr)
    if(NOT TARGET brellix-simavr)
        ExternalProject_Add(brellix-simavr
            SOURCE_DIR ${BRELLIX_ROOT}/tools/simavr
            BINARY_DIR ${dir}
            PREFIX ${dir}-prefix
            CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
                -DBRELLIX_SIMAVR_INCLUDE=${BRELLIX_SIMAVR_INCLUDE} -DBRELLIX_SIMAVR_LIBRARY=${BRELLIX_SIMAVR_LIBRARY}
            BUILD_ALWAYS ON
            INSTALL_COMMAND "")
    endif()
    set(${var} ${dir}/brellix-simavr PARENT_SCOPE)
endfunction()

# brellix_key_labels(<name> <labels>): the five labels as <name>_keys, an
# object library that defines g_keyLabels (host/key_labels.h) in a generated
# source, and as a JSON array for the page (its property BRELLIX_KEYS_JSON).
# Literals in a file rather than definitions on a command line: any text
# survives, whatever the shell or generator would make of it.
function(brellix_key_labels name labels)
    list(LENGTH labels count)
    if(NOT count EQUAL 5)
        message(FATAL_ERROR "brellix_add_firmware(${name}): KEYS takes exactly five labels (plus, minus, switch, ok, "
            "cancel), not ${count}: '${labels}'")
    endif()
    set(literals)
    set(json)
    foreach(label IN LISTS labels)
        if(label STREQUAL "" OR label MATCHES "[\t\n\r]")
            message(FATAL_ERROR "brellix_add_firmware(${name}): KEYS label '${label}' is empty or spans lines")
        endif()
        string(REPLACE "\\" "\\\\" literal "${label}")
        string(REPLACE "\"" "\\\"" literal "${literal}")
        list(APPEND literals "\"${literal}\"")
        # Inside the page's script element: no "</script>", no placeholder.
        string(REPLACE "<" "\\u003c" literal "${literal}")
        string(REPLACE "@" "\\u0040" literal "${literal}")
        list(APPEND json "\"${literal}\"")
    endforeach()
    list(JOIN literals ", " literals)
    list(JOIN json ", " json)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_keys.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// Generated by brellix_add_firmware(${name} ... KEYS ...).
extern const char* const g_keyLabels[5];
const char* const g_keyLabels[5] = {${literals}};
")
    add_library(${name}_keys OBJECT ${source})
    set_target_properties(${name}_keys PROPERTIES BRELLIX_KEYS_JSON "[${json}]")
endfunction()
