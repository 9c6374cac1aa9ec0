# cmake -DBUILD_DIR=... -DWORK=... -DBINDIR=bin -DDATADIR=share -DLIBDIR=lib [-DMODULEDIR=lib/brellix]
#       -P install_tree.cmake
# Installs the build (all but the chip host) into WORK/installed, checks
# what a user relies on is there, then moves the tree to WORK/moved: the
# package must work from wherever it is copied, so the outside builds use
# only the moved tree, and the moved brellix-run finds its screenshot
# module (MODULEDIR, when the window was built) from its own folder.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK}/installed ${WORK}/moved)
# The package brellix's part of the install: the chip host is brellix-chip's.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/installed --component Unspecified
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "install failed: ${err}")
endif()
foreach(file
        ${BINDIR}/brellix ${BINDIR}/brellix-run
        ${DATADIR}/applications/brellix.desktop
        ${DATADIR}/icons/hicolor/16x16/apps/brellix.png ${DATADIR}/icons/hicolor/32x32/apps/brellix.png
        include/brellix/lcd/lcd_text.h include/brellix/menu/menu_node.h include/brellix/menu/menu_edit.h
        include/brellix/module/lcd_look.h ${DATADIR}/brellix/module/sources.cmake ${DATADIR}/brellix/module/rom_a00.txt
        ${LIBDIR}/cmake/Brellix/BrellixConfig.cmake ${LIBDIR}/cmake/Brellix/BrellixConfigVersion.cmake
        ${DATADIR}/brellix/cmake/BrellixFirmware.cmake ${DATADIR}/brellix/menu/menu_node.cpp
        ${DATADIR}/brellix/target/CMakeLists.txt)
    if(NOT EXISTS ${WORK}/installed/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
# No absolute path of the build or install tree may be baked into the package.
file(GLOB_RECURSE configs ${WORK}/installed/${LIBDIR}/cmake/Brellix/*.cmake)
foreach(config IN LISTS configs)
    file(READ ${config} text)
    foreach(path ${WORK} ${BUILD_DIR})
        string(FIND "${text}" "${path}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "${config} names ${path}: the package would not work once moved")
        endif()
    endforeach()
endforeach()
file(RENAME ${WORK}/installed ${WORK}/moved)

if(DEFINED MODULEDIR)
    if(NOT EXISTS ${WORK}/moved/${MODULEDIR}/brellix_screenshot.so OR EXISTS ${WORK}/moved/${BINDIR}/brellix_screenshot.so)
        message(FATAL_ERROR "the screenshot module is not in ${MODULEDIR} alone")
    endif()
    file(WRITE ${WORK}/shot/shot.yaml "name: shot\nversion: 1\nsteps:\n  - take-screenshot: {save-to: shot.png}\n")
    file(REMOVE ${WORK}/shot/shot.png)
    execute_process(COMMAND ${WORK}/moved/${BINDIR}/brellix-run ${WORK}/shot/shot.yaml
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/shot/shot.png)
        message(FATAL_ERROR "the installed brellix-run took no screenshot (${status}):\n${out}")
    endif()
endif()
