# The engine's sources and the options every firmware is compiled with, on
# the host and on a board alike. Included by the host build, the board
# builds and the installed package; sets BRELLIX_ROOT (the folder holding
# lcd/, menu/, port/, target/, cmake/), BRELLIX_ENGINE_SOURCES and the
# port's source lists.
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE _brellix_cmake_dir)
cmake_path(GET _brellix_cmake_dir PARENT_PATH BRELLIX_ROOT)
set(BRELLIX_SOURCE_ROOT ${BRELLIX_ROOT})
# What every host and board runs a firmware with: BRELLIX_PORT_*_SOURCES.
include(${BRELLIX_ROOT}/port/sources.cmake)

set(BRELLIX_ENGINE_SOURCES
    ${BRELLIX_ROOT}/lcd/lcd_panel.cpp
    ${BRELLIX_ROOT}/lcd/lcd_text.cpp
    ${BRELLIX_ROOT}/lcd/lcd_glyph.cpp
    ${BRELLIX_ROOT}/menu/menu_node.cpp
    ${BRELLIX_ROOT}/menu/menu_edit.cpp
)
# Firmware rules hold on every build, and plain char is unsigned as on ARM,
# so host and target cannot drift apart on it.
set(BRELLIX_FIRMWARE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -funsigned-char)

# brellix_firmware_library(<target> <OBJECT|STATIC> POOL_SIZE <n|""> SOURCES ...)
# The engine and a firmware's sources compiled as one library. On the host
# it is an OBJECT library, so a host program links all of it whatever order
# its libraries come in, and the engine remembers a refused pool request.
function(brellix_firmware_library target kind)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "POOL_SIZE" "SOURCES")
    add_library(${target} ${kind} ${BRELLIX_ENGINE_SOURCES} ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${BRELLIX_ROOT})
    target_compile_options(${target} PRIVATE ${BRELLIX_FIRMWARE_OPTIONS})
    if(NOT CMAKE_CROSSCOMPILING)
        target_compile_definitions(${target} PUBLIC BRELLIX_POOL_AUDIT=1)
    endif()
    if(ARG_POOL_SIZE)
        target_compile_definitions(${target} PUBLIC BRELLIX_SCRATCH_POOL_SIZE=${ARG_POOL_SIZE})
    endif()
    if(COMMAND brellix_warnings)
        brellix_warnings(${target})
    endif()
endfunction()
