# brellix_add_web_page(<name> SOURCES <device sources...> CAPTION <text>
#                      FIRMWARE <target> [OUTPUT_DIRECTORY <dir>]
#                      [LOOK classic|module] [ROM a00|a02]
#                      [COLORS yellow-green|blue])
#
# A firmware as one self-contained web page, <name>.html in OUTPUT_DIRECTORY
# (default: the current binary directory): the sources (engine and firmware,
# which must define MenuSetup), the hosts' power-on and the page's glue in
# web/ compiled to WebAssembly with clang (--target=wasm32, freestanding, no
# libc) and linked by wasm-ld, then inlined with the page's script and style.
# The sources get the compile options, definitions and include folders of the
# firmware's host library FIRMWARE, so they build exactly as everywhere else.
# LOOK, ROM and COLORS are the page's defaults (classic, a00, yellow-green),
# which its URL parameters ?look=&rom=&colors= override; the module look's
# controller model (module/) is in every page, so any page shows either.
# brellix_add_firmware calls it for every firmware.
# Adds the target <name>-page (part of all) and sets <name>_WASM and
# <name>_HTML in the caller's scope to the module and the page.
#
# brellix_web_enabled(<var>): OFF when BRELLIX_BUILD_WEB is OFF or clang or
# wasm-ld is missing (BrellixFirmware.cmake looks for them), in which case
# brellix_add_web_page does nothing; else ON. Also set as
# BRELLIX_WEB_ENABLED for the file that includes this one.
function(brellix_web_enabled var)
    if(BRELLIX_BUILD_WEB AND BRELLIX_WASM_CXX AND BRELLIX_WASM_LD)
        set(${var} ON PARENT_SCOPE)
    else()
        set(${var} OFF PARENT_SCOPE)
    endif()
endfunction()
brellix_web_enabled(BRELLIX_WEB_ENABLED)
if(BRELLIX_BUILD_WEB AND NOT BRELLIX_WEB_ENABLED)
    message(STATUS "Brellix web pages skipped: they need clang and wasm-ld (Debian packages clang and lld)")
endif()

# The module look's choices (LOOK, ROM, COLORS) as the window's and the
# runner's --look, --rom and --colors name them: each of <prefix>_LOOK,
# <prefix>_ROM and <prefix>_COLORS in the caller's scope gets its default
# when unset, and anything else than a known name stops the configure.
macro(brellix_look_choices caller prefix)
    foreach(_brellix_choice "LOOK;classic;classic|module" "ROM;a00;a00|a02" "COLORS;yellow-green;yellow-green|blue")
        list(GET _brellix_choice 0 _brellix_key)
        list(GET _brellix_choice 1 _brellix_default)
        list(GET _brellix_choice 2 _brellix_names)
        if("${${prefix}_${_brellix_key}}" STREQUAL "")
            set(${prefix}_${_brellix_key} ${_brellix_default})
        endif()
        string(REPLACE "|" ";" _brellix_known "${_brellix_names}")
        if(NOT ${prefix}_${_brellix_key} IN_LIST _brellix_known)
            message(FATAL_ERROR "${caller}: ${_brellix_key} must be ${_brellix_names}, not '${${prefix}_${_brellix_key}}'")
        endif()
    endforeach()
endmacro()

function(brellix_add_web_page name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "CAPTION;FIRMWARE;OUTPUT_DIRECTORY;LOOK;ROM;COLORS" "SOURCES")
    if(NOT arg_SOURCES OR NOT DEFINED arg_CAPTION OR NOT arg_FIRMWARE)
        message(FATAL_ERROR "brellix_add_web_page(${name}) needs SOURCES, CAPTION and FIRMWARE")
    endif()
    brellix_look_choices("brellix_add_web_page(${name})" arg)
    if(NOT arg_OUTPUT_DIRECTORY)
        set(arg_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    brellix_web_enabled(enabled)
    if(NOT enabled)
        return()
    endif()

    set(web_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../web)
    cmake_path(ABSOLUTE_PATH web_dir NORMALIZE)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-wasm)
    set(options "$<TARGET_PROPERTY:${arg_FIRMWARE},COMPILE_OPTIONS>")
    set(includes "$<TARGET_PROPERTY:${arg_FIRMWARE},INCLUDE_DIRECTORIES>")
    set(definitions "$<TARGET_PROPERTY:${arg_FIRMWARE},COMPILE_DEFINITIONS>")
    file(MAKE_DIRECTORY ${work} ${arg_OUTPUT_DIRECTORY}) # wasm-ld does not create the folder of its output
    set(objects)
    # The hosts' power-on and the module look, from their rooms' own lists.
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../port/sources.cmake)
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../module/sources.cmake)
    brellix_module_roms(${work} rom_sources)
    set(sources ${arg_SOURCES} ${web_dir}/web_panel.cpp ${BRELLIX_PORT_POWER_ON_SOURCES}
        ${BRELLIX_MODULE_MODEL_SOURCES} ${rom_sources})
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source NORMALIZE)
        cmake_path(GET source STEM stem)
        # Numbered, so two sources of the same name in different folders
        # cannot overwrite each other's object.
        list(LENGTH objects index)
        set(object ${work}/${index}-${stem}.o)
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${BRELLIX_WASM_CXX} --target=wasm32 -ffreestanding -nostdlib -std=c++17 -Oz
                    ${options} "-I$<JOIN:${includes},;-I>"
                    "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>" -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "Compiling ${stem}.cpp for the ${name} page (wasm32)"
            COMMAND_EXPAND_LISTS
            VERBATIM
        )
        list(APPEND objects ${object})
    endforeach()

    # Memory fixed at four 64 KiB pages: the device side has no heap and a
    # shallow stack, so 4 KiB of stack is ample; the module look's panel
    # image takes 128 KiB of it.
    set(module ${arg_OUTPUT_DIRECTORY}/${name}.wasm)
    add_custom_command(
        OUTPUT ${module}
        COMMAND ${BRELLIX_WASM_LD} --no-entry --gc-sections --strip-all -z stack-size=4096
                --initial-memory=262144 --max-memory=262144 -o ${module} ${objects}
        DEPENDS ${objects}
        COMMENT "Linking the ${name} page's module"
        VERBATIM
    )

    # The caption goes by file: no command line or shell may take it apart.
    set(caption_file ${work}/caption.txt)
    brellix_write_if_changed(${caption_file} "${arg_CAPTION}")
    # The firmware's own key labels (brellix_add_firmware KEYS), if any.
    set(keys)
    set(keys_file)
    if(TARGET ${name}_keys)
        set(keys_file ${work}/keys.json)
        get_target_property(json ${name}_keys BRELLIX_KEYS_JSON)
        file(GENERATE OUTPUT ${keys_file} CONTENT "${json}")
        set(keys -DKEYS_FILE=${keys_file})
    endif()
    _brellix_page_tables(tables)
    set(page ${arg_OUTPUT_DIRECTORY}/${name}.html)
    set(icon ${web_dir}/../host/res/brellix-16.png)
    set(parts ${web_dir}/page.html.in ${web_dir}/page.js ${web_dir}/page.css ${icon})
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DMODULE=${module} -DWEB_DIR=${web_dir} -DCAPTION_FILE=${caption_file}
                -DICON=${icon} -DOUTPUT=${page} -DTABLES_FILE=${tables} ${keys} -DLOOK=${arg_LOOK} -DROM=${arg_ROM}
                -DCOLORS=${arg_COLORS} -P ${web_dir}/make_page.cmake
        DEPENDS ${module} ${parts} ${caption_file} ${web_dir}/make_page.cmake ${keys_file} ${tables}
        COMMENT "Writing ${name}.html"
        VERBATIM
    )
    add_custom_target(${name}-page ALL DEPENDS ${page})
    add_dependencies(${name}-page brellix-page-tables)
    set(${name}_WASM ${module} PARENT_SCOPE)
    set(${name}_HTML ${page} PARENT_SCOPE)
endfunction()

# _brellix_page_tables(<var>): the page's copy of the tables the C++ side
# keeps once (key names and codes, the classic look's code page, the module
# look's geometry), written by web/page_tables.cpp, a program built and run
# on the build machine once per build tree (target brellix-page-tables);
# the JSON file's path into <var>.
function(_brellix_page_tables var)
    set(tables ${CMAKE_BINARY_DIR}/brellix-page-tables/page_tables.json)
    if(NOT TARGET brellix-page-tables)
        brellix_root(root)
        add_executable(brellix-page-tables-writer EXCLUDE_FROM_ALL ${root}/web/page_tables.cpp)
        target_include_directories(brellix-page-tables-writer PRIVATE ${root})
        target_compile_features(brellix-page-tables-writer PRIVATE cxx_std_17)
        if(COMMAND brellix_warnings)
            brellix_warnings(brellix-page-tables-writer)
        endif()
        add_custom_command(
            OUTPUT ${tables}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/brellix-page-tables
            COMMAND brellix-page-tables-writer ${tables}
            DEPENDS brellix-page-tables-writer
            COMMENT "Writing the pages' tables"
            VERBATIM)
        add_custom_target(brellix-page-tables DEPENDS ${tables})
    endif()
    set(${var} ${tables} PARENT_SCOPE)
endfunction()

# brellix_write_if_changed(<file> <text>): <text> into <file>, byte for byte;
# an unchanged file keeps its time, so nothing made from it is made again.
function(brellix_write_if_changed file text)
    if(EXISTS ${file})
        file(READ ${file} old)
        if("${old}" STREQUAL "${text}")
            return()
        endif()
    endif()
    file(WRITE ${file} "${text}")
endfunction()
