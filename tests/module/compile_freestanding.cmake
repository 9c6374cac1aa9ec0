# cmake -DCXX=avr-g++ "-DFLAGS=-mmcu=atmega328p|-Os" "-DSOURCES=a.cpp|b.cpp" -DINCLUDE=<root>
#       -DWORK_DIR=<dir> [-DNM=avr-nm -DNO_HEAP_CHECK=check_no_heap.cmake] -P compile_freestanding.cmake
#   compiles each source as freestanding C++ with the warnings Brellix holds
#   its code to, as errors; with NM, the objects then pass the no-heap check.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" flags "${FLAGS}")
string(REPLACE "|" ";" sources "${SOURCES}")
file(MAKE_DIRECTORY ${WORK_DIR})
set(objects "")
foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    set(object ${WORK_DIR}/${stem}.o)
    execute_process(
        COMMAND ${CXX} ${flags} -std=c++17 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
            -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror
            -I${INCLUDE} -c ${source} -o ${object}
        RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${CXX} cannot compile ${source} cleanly:\n${errors}")
    endif()
    list(APPEND objects ${object})
endforeach()
list(LENGTH objects count)
message("${count} objects compiled by ${CXX}")
if(DEFINED NM)
    list(JOIN objects "\n" listing)
    file(WRITE ${WORK_DIR}/objects.txt "${listing}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DOBJECTS=${WORK_DIR}/objects.txt -P ${NO_HEAP_CHECK}
        RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "the module model's objects fail the no-heap check")
    endif()
endif()
