# cmake --install puts the binary, the desktop entry and the hicolor icons
# where desktops look. Run with -DBUILD_DIR, -DPREFIX, -DBINDIR, -DDATADIR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "install failed: ${err}")
endif()
foreach(file
        "${BINDIR}/brellix"
        "${DATADIR}/applications/brellix.desktop"
        "${DATADIR}/icons/hicolor/16x16/apps/brellix.png"
        "${DATADIR}/icons/hicolor/32x32/apps/brellix.png")
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(STRINGS "${PREFIX}/${DATADIR}/applications/brellix.desktop" entry)
foreach(line "Exec=brellix" "Icon=brellix" "Type=Application")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "brellix.desktop lacks ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
