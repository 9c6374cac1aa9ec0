# brellix where no display can be opened, or the platform has no screen:
# exit status 1 and one sentence on stderr naming the way on, never Qt's
# abort or a crash. Run with -DBRELLIX=<binary>.
cmake_minimum_required(VERSION 3.25)
foreach(case unset unreachable noscreen)
    if(case STREQUAL "unset")
        set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
    elseif(case STREQUAL "noscreen")
        set(environment QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0)
    else()
        set(environment --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM DISPLAY=:987)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${BRELLIX}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "${case}: exit status ${status}, expected 1; stderr:\n${err}")
    endif()
    if(NOT err MATCHES "^brellix [^\n]+; run it [^\n]+\"xvfb-run [^\n]+\" \\(Debian package xvfb\\)\\.\n$")
        message(FATAL_ERROR "${case}: expected one sentence with the way on, got:\n${err}")
    endif()
endforeach()
