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

# Each of these also sets, for the file that includes this one, what the
# tree's own tests read (BRELLIX_ROOT, BRELLIX_WEB_ENABLED,
# BRELLIX_BOARDS_ENABLED, ...); the functions, called from any folder, work
# each out again for themselves.
include(${CMAKE_CURRENT_LIST_DIR}/BrellixArguments.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixDevice.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixWeb.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixBoards.cmake)
# brellix_add_chip_tests: any toolchain's AVR firmware under --avr.
include(${CMAKE_CURRENT_LIST_DIR}/BrellixChipTests.cmake)

function(brellix_add_firmware name)
    brellix_parse_arguments(ARG "brellix_add_firmware(${name})" 1 "CAPTION;VERSION;POOL_SIZE;LOOK;ROM;COLORS"
        "SOURCES;SCENARIOS;BOARDS;KEYS" "SCENARIOS;BOARDS")
    _brellix_firmware_arguments(${name} ARG)
    set(look BRELLIX_DEFAULT_LOOK="${ARG_LOOK}" BRELLIX_DEFAULT_ROM="${ARG_ROM}" BRELLIX_DEFAULT_COLORS="${ARG_COLORS}")

    brellix_firmware_library(${name}_firmware OBJECT POOL_SIZE "${ARG_POOL_SIZE}" SOURCES ${ARG_SOURCES})
    if(DEFINED ARG_KEYS)
        brellix_key_labels(${name} "${ARG_KEYS}")
    endif()
    _brellix_firmware_window(${name} "${ARG_CAPTION_LITERAL}" "${ARG_VERSION}" "${look}")
    _brellix_firmware_runner(${name} "${look}")
    _brellix_firmware_page(${name} "${ARG_CAPTION}" ${ARG_LOOK} ${ARG_ROM} ${ARG_COLORS})
    set(${name}_HTML ${${name}_HTML} PARENT_SCOPE)
    _brellix_scenario_tests(${name} "${ARG_SCENARIOS}")
    _brellix_firmware_boards(${name} "${ARG_POOL_SIZE}" "${ARG_SOURCES}" "${ARG_SCENARIOS}" "${ARG_BOARDS}")
    _brellix_board_tests(${name} "${ARG_SCENARIOS}")
    _brellix_firmware_footprint(${name} "${ARG_SCENARIOS}")
endfunction()

# _brellix_firmware_arguments(<name> <prefix>): brellix_add_firmware's
# arguments, parsed into <prefix>_<keyword>, checked, each mistake refused
# with its one message before anything is made; then completed in the
# caller's scope: the defaults, absolute paths of the sources and the
# scenario files, and the caption as the inside of a C string literal
# (<prefix>_CAPTION_LITERAL).
function(_brellix_firmware_arguments name prefix)
    set(where "brellix_add_firmware(${name})")
    if(NOT ${prefix}_SOURCES)
        message(FATAL_ERROR "${where}: SOURCES names no file; a firmware defines MenuSetup()")
    endif()
    # Decimal only: a leading 0 would reach the compiler as octal.
    set(pool "${${prefix}_POOL_SIZE}")
    if(DEFINED ${prefix}_POOL_SIZE AND (NOT pool MATCHES "^[1-9][0-9]?[0-9]?$" OR pool GREATER 255))
        message(FATAL_ERROR "${where}: POOL_SIZE must be a decimal number 1-255, not '${pool}'")
    endif()
    if(DEFINED ${prefix}_KEYS)
        _brellix_check_key_labels(${name} "${${prefix}_KEYS}")
    endif()
    set(version "${${prefix}_VERSION}")
    if(DEFINED ${prefix}_VERSION AND NOT version MATCHES "^[0-9A-Za-z][0-9A-Za-z.+~-]*$")
        message(FATAL_ERROR "${where}: VERSION must be letters, digits and . + ~ -, not '${version}'")
    endif()
    brellix_boards()
    foreach(board IN LISTS ${prefix}_BOARDS)
        if(NOT board IN_LIST BRELLIX_KNOWN_BOARDS)
            message(FATAL_ERROR "${where}: unknown board '${board}' (known: ${BRELLIX_KNOWN_BOARDS})")
        endif()
    endforeach()
    if(NOT DEFINED ${prefix}_CAPTION)
        set(${prefix}_CAPTION ${name})
    endif()
    brellix_look_choices("${where}" ${prefix})
    brellix_caption_literal(${name} "${${prefix}_CAPTION}" ${prefix}_CAPTION_LITERAL)
    set(sources)
    foreach(file IN LISTS ${prefix}_SOURCES)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        list(APPEND sources ${file})
    endforeach()
    set(${prefix}_SOURCES "${sources}")
    brellix_scenario_paths("${where}" ${prefix}_SCENARIOS ${prefix}_SCENARIOS)
    foreach(key CAPTION CAPTION_LITERAL LOOK ROM COLORS SOURCES SCENARIOS)
        set(${prefix}_${key} "${${prefix}_${key}}" PARENT_SCOPE)
    endforeach()
endfunction()

# _brellix_firmware_window(<name> <caption_literal> <version> <look>): <name>,
# the window, when the window is built and the caller's BRELLIX_WINDOWS is
# not OFF; <look>, the definitions of its look's defaults.
function(_brellix_firmware_window name caption_literal version look)
    if(NOT TARGET Brellix::window OR (DEFINED BRELLIX_WINDOWS AND NOT BRELLIX_WINDOWS))
        return()
    endif()
    brellix_root(root)
    add_executable(${name} ${root}/host/main.cpp)
    # The caption and the version by header, not by -D: no shell, make
    # or compiler command line sees them.
    set(caption_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-caption)
    brellix_write_if_changed(${caption_dir}/brellix_caption.h
        "// The caption and version of the ${name} window, written by brellix_add_firmware.\n#define BRELLIX_CAPTION \"${caption_literal}\"\n#define BRELLIX_FIRMWARE_VERSION \"${version}\"\n")
    target_include_directories(${name} PRIVATE ${caption_dir})
    target_link_libraries(${name} PRIVATE ${name}_firmware Brellix::window)
    if(TARGET ${name}_keys)
        target_link_libraries(${name} PRIVATE ${name}_keys) # taken before the window's own labels
    endif()
    target_compile_definitions(${name} PRIVATE ${look})
    brellix_link_module(${name})
endfunction()

# _brellix_firmware_runner(<name> <look>): <name>-run, the scenario runner
# with brellix-run's command line; <look>, the definitions of its look's
# defaults.
function(_brellix_firmware_runner name look)
    brellix_root(root)
    add_executable(${name}-run ${root}/runner/main.cpp)
    target_link_libraries(${name}-run PRIVATE ${name}_firmware Brellix::runner)
    target_compile_definitions(${name}-run PRIVATE ${look})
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
endfunction()

# _brellix_firmware_page(<name> <caption> <look> <rom> <colors>): <name>.html,
# the firmware's sources as its library <name>_firmware compiles them, in
# one web page, unless the caller's BRELLIX_WEB_PAGES is OFF; in the
# caller's BRELLIX_WEB_OUTPUT_DIRECTORY if set. Sets <name>_HTML in the
# caller's scope as brellix_add_web_page does.
function(_brellix_firmware_page name caption look rom colors)
    if(DEFINED BRELLIX_WEB_PAGES AND NOT BRELLIX_WEB_PAGES)
        return()
    endif()
    set(web_dir ${CMAKE_CURRENT_BINARY_DIR})
    if(BRELLIX_WEB_OUTPUT_DIRECTORY)
        set(web_dir ${BRELLIX_WEB_OUTPUT_DIRECTORY})
    endif()
    get_target_property(sources ${name}_firmware SOURCES)
    brellix_add_web_page(${name} SOURCES ${sources} CAPTION "${caption}" FIRMWARE ${name}_firmware
        OUTPUT_DIRECTORY ${web_dir} LOOK ${look} ROM ${rom} COLORS ${colors})
    set(${name}_HTML ${${name}_HTML} PARENT_SCOPE)
endfunction()

# _brellix_scenario_tests(<name> <scenarios>): the test <name>.scenario.<stem>
# per scenario file, run by <name>-run.
function(_brellix_scenario_tests name scenarios)
    foreach(scenario IN LISTS scenarios)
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

# _brellix_check_key_labels(<name> <labels>): refuses KEYS unless it is five
# labels, each one line of text.
function(_brellix_check_key_labels name labels)
    list(LENGTH labels count)
    if(NOT count EQUAL 5)
        message(FATAL_ERROR "brellix_add_firmware(${name}): KEYS takes exactly five labels (plus, minus, switch, ok, "
            "cancel), not ${count}: '${labels}'")
    endif()
    foreach(label IN LISTS labels)
        if(label STREQUAL "" OR label MATCHES "[\t\n\r]")
            message(FATAL_ERROR "brellix_add_firmware(${name}): KEYS label '${label}' is empty or spans lines")
        endif()
    endforeach()
endfunction()

# brellix_key_labels(<name> <labels>): the five labels as <name>_keys, an
# object library that defines g_keyLabels (host/key_labels.h) in a generated
# source, and as a JSON array for the page (its property BRELLIX_KEYS_JSON).
# Literals in a file rather than definitions on a command line: any text
# survives, whatever the shell or generator would make of it.
function(brellix_key_labels name labels)
    set(literals)
    set(json)
    foreach(label IN LISTS labels)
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
