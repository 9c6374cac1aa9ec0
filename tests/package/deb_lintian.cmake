# cmake -DBUILD_DIR=... -DLINTIAN=lintian -P deb_lintian.cmake
# lintian on the .debs that package.deb made: any error fails, and so does
# a warning of brellix-chip's that brellix has not (the same packaging
# makes both); the warnings are shown.
cmake_minimum_required(VERSION 3.25)
set(tags_main)
foreach(package brellix brellix-chip)
    file(GLOB debs ${BUILD_DIR}/${package}_*.deb)
    list(LENGTH debs count)
    if(package STREQUAL brellix-chip AND count EQUAL 0)
        break() # a build without the chip host makes none
    endif()
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one ${package} .deb in ${BUILD_DIR}, found ${count}: ${debs}")
    endif()
    execute_process(COMMAND ${LINTIAN} --fail-on error ${debs} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    message("${out}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lintian found errors in ${debs} (${status}):\n${err}")
    endif()
    string(REGEX MATCHALL "W: ${package}: [^ \n]+" warnings "${out}")
    list(TRANSFORM warnings REPLACE "^W: ${package}: " "")
    if(package STREQUAL brellix)
        set(tags_main ${warnings})
        continue()
    endif()
    foreach(tag IN LISTS warnings)
        if(NOT tag IN_LIST tags_main)
            message(FATAL_ERROR "lintian warns of ${tag} in brellix-chip, which brellix does not have")
        endif()
    endforeach()
endforeach()
