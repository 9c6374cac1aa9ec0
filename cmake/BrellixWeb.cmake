# brellix_add_web_page(<name> SOURCES <device sources...> CAPTION <text>)
#
# A firmware as one self-contained web page, <name>.html in the current
# binary directory: the sources (engine and firmware, which must define
# MenuSetup) and the page's glue in web/ compiled to WebAssembly with clang
# (--target=wasm32, freestanding, no libc) and linked by wasm-ld, then
# inlined with the page's script and style. The sources get the device
# library's own compile options, so they build exactly as everywhere else.
# Adds the target <name>-page (part of all) and sets <name>_WASM and
# <name>_HTML in the caller's scope to the module and the page.
#
# Sets BRELLIX_WEB_ENABLED: OFF when clang or wasm-ld is missing, in which
# case brellix_add_web_page does nothing.
find_program(BRELLIX_WASM_CXX NAMES clang++-14 clang++)
find_program(BRELLIX_WASM_LD NAMES wasm-ld-14 wasm-ld)
if(BRELLIX_WASM_CXX AND BRELLIX_WASM_LD)
    set(BRELLIX_WEB_ENABLED ON)
else()
    set(BRELLIX_WEB_ENABLED OFF)
    message(STATUS "Web page skipped: it needs clang and lld (scripts/install-deps.sh run installs them)")
endif()
set(_brellix_web_dir ${CMAKE_CURRENT_LIST_DIR}/../web)
cmake_path(ABSOLUTE_PATH _brellix_web_dir NORMALIZE)

function(brellix_add_web_page name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "CAPTION" "SOURCES")
    if(NOT arg_SOURCES OR NOT DEFINED arg_CAPTION)
        message(FATAL_ERROR "brellix_add_web_page(${name}) needs SOURCES and CAPTION")
    endif()
    if(NOT BRELLIX_WEB_ENABLED)
        return()
    endif()

    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-wasm)
    set(options "$<TARGET_PROPERTY:brellix_device,COMPILE_OPTIONS>")
    set(includes "$<TARGET_PROPERTY:brellix_device,INCLUDE_DIRECTORIES>")
    file(MAKE_DIRECTORY ${work})
    set(objects)
    foreach(source IN LISTS arg_SOURCES ITEMS ${_brellix_web_dir}/web_panel.cpp)
        cmake_path(ABSOLUTE_PATH source NORMALIZE)
        cmake_path(GET source STEM stem)
        # Numbered, so two sources of the same name in different folders
        # cannot overwrite each other's object.
        list(LENGTH objects index)
        set(object ${work}/${index}-${stem}.o)
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${BRELLIX_WASM_CXX} --target=wasm32 -ffreestanding -nostdlib -std=c++17 -Oz
                    ${options} "-I$<JOIN:${includes},;-I>" -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "Compiling ${stem}.cpp for the ${name} page (wasm32)"
            COMMAND_EXPAND_LISTS
            VERBATIM
        )
        list(APPEND objects ${object})
    endforeach()

    # One 64 KiB page of memory, fixed: the device side has no heap and a
    # shallow stack, so 4 KiB of stack is ample.
    set(module ${CMAKE_CURRENT_BINARY_DIR}/${name}.wasm)
    add_custom_command(
        OUTPUT ${module}
        COMMAND ${BRELLIX_WASM_LD} --no-entry --gc-sections --strip-all -z stack-size=4096
                --initial-memory=65536 --max-memory=65536 -o ${module} ${objects}
        DEPENDS ${objects}
        COMMENT "Linking the ${name} page's module"
        VERBATIM
    )

    set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.html)
    set(icon ${_brellix_web_dir}/../host/res/brellix-16.png)
    set(parts ${_brellix_web_dir}/page.html.in ${_brellix_web_dir}/page.js ${_brellix_web_dir}/page.css ${icon})
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DMODULE=${module} -DWEB_DIR=${_brellix_web_dir} -DCAPTION=${arg_CAPTION}
                -DICON=${icon} -DOUTPUT=${page} -P ${_brellix_web_dir}/make_page.cmake
        DEPENDS ${module} ${parts} ${_brellix_web_dir}/make_page.cmake
        COMMENT "Writing ${name}.html"
        VERBATIM
    )
    add_custom_target(${name}-page ALL DEPENDS ${page})
    set(${name}_WASM ${module} PARENT_SCOPE)
    set(${name}_HTML ${page} PARENT_SCOPE)
endfunction()
