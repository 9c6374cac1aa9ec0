# The engine's sources and the options every firmware is compiled with, on
# the host and on a board alike. Included by the host build, the board
# builds and the installed package; sets BRELLIX_ROOT (the folder holding
# lcd/, menu/, port/, target/, cmake/), BRELLIX_ENGINE_SOURCES and the
# port's source lists for the file that includes it. The functions find
# them again wherever they are called from, through brellix_root.

# brellix_root(<var>): the folder holding lcd/, menu/, port/, target/ and
# this cmake/ folder, whichever folder's CMakeLists.txt calls.
function(brellix_root var)
    cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_FUNCTION_LIST_DIR NORMALIZE OUTPUT_VARIABLE cmake_dir)
    cmake_path(GET cmake_dir PARENT_PATH root)
    set(${var} ${root} PARENT_SCOPE)
endfunction()

# brellix_engine_sources(<var>): the engine's sources.
function(brellix_engine_sources var)
    brellix_root(root)
    set(${var} ${root}/lcd/lcd_panel.cpp ${root}/lcd/lcd_text.cpp ${root}/lcd/lcd_glyph.cpp
        ${root}/menu/menu_node.cpp ${root}/menu/menu_edit.cpp PARENT_SCOPE)
endfunction()

# brellix_firmware_rules(<target>): the firmware rules, which hold on every
# build; plain char is unsigned as on ARM, so host and target cannot drift
# apart on it.
function(brellix_firmware_rules target)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics -funsigned-char)
endfunction()

brellix_root(BRELLIX_ROOT)
set(BRELLIX_SOURCE_ROOT ${BRELLIX_ROOT})
brellix_engine_sources(BRELLIX_ENGINE_SOURCES)
# What every host and board runs a firmware with: BRELLIX_PORT_*_SOURCES.
include(${BRELLIX_ROOT}/port/sources.cmake)

# brellix_firmware_library(<target> <OBJECT|STATIC> POOL_SIZE <n|""> SOURCES ...)
# The engine and a firmware's sources compiled as one library. On the host
# it is an OBJECT library, so a host program links all of it whatever order
# its libraries come in, and the engine remembers a refused pool request.
function(brellix_firmware_library target kind)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "POOL_SIZE" "SOURCES")
    brellix_root(root)
    brellix_engine_sources(engine)
    add_library(${target} ${kind} ${engine} ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    brellix_firmware_rules(${target})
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
