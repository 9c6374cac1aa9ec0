# brellix on a machine without its fonts: it still opens, and says once on
# stderr which fonts are missing and which Debian packages hold them. The
# window does not end by itself, so it is stopped after a few seconds.
# Run with -DBRELLIX=<binary> -DFONTCONFIG=<a fontconfig file with no fonts>.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE=${FONTCONFIG} ${BRELLIX}
    TIMEOUT 3 RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
foreach(package fonts-dejavu-core fonts-wqy-zenhei)
    string(REGEX MATCHALL "Debian package ${package}" found "${err}")
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one warning naming ${package}, got (status ${status}):\n${err}")
    endif()
endforeach()
