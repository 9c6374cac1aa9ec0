# cmake -DWINDOW=pool_hog [-DWARNING=regex] -P window_warns.cmake
# Opens the window on Qt's offscreen platform for two seconds (it has no way
# to close itself) and holds its stderr to one warning, once: the pool
# warning unless WARNING says which.
cmake_minimum_required(VERSION 3.25)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND timeout 2 ${WINDOW} ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "124")
    message(FATAL_ERROR "${WINDOW} ended by itself (${status}) instead of showing its window:\n${err}")
endif()
if(NOT DEFINED WARNING)
    set(WARNING "warning: scratch pool exhausted: node 3 in set-up order[^\n]*asked for 2 bytes, 0 of the pool's 8 were left")
endif()
string(REGEX MATCHALL "${WARNING}" warnings "${err}")
list(LENGTH warnings count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one warning from ${WINDOW}, got ${count}:\n${err}")
endif()
