# cmake -DNM=arm-none-eabi-nm|avr-nm -DOBJECTS=objects.txt -P check_no_heap.cmake
#   fails when any object listed in OBJECTS (one path a line) refers to the
#   heap, C++ allocation or exceptions, the printf family, or (avr-libc)
#   the stdio streams and the heap's tuning variables.
# cmake -DNM=... -DCXX=arm-none-eabi-g++ "-DCXX_FLAGS=-mcpu=...|-mthumb" -DFIXTURE=heap_user.cpp
#       -DWORK_DIR=... -DEXPECT=sym,sym -P check_no_heap.cmake
#   the check's own test: compiles FIXTURE, which uses all of those, and
#   fails unless the check refuses it naming every symbol in EXPECT.
cmake_minimum_required(VERSION 3.25)
set(forbidden
    "^_?(malloc|calloc|realloc|free|sbrk)(_r)?$"
    "^_Zn[wa]" "^_Zd[la]"                         # operator new, new[], delete, delete[]
    "^__cxa_" "^_Unwind_" "^__gxx_personality" "^__aeabi_unwind_cpp_pr"
    "printf"
    "^__iob$" "^fdevopen$" "^__malloc_" "^__brkval$"   # avr-libc: stdin/stdout/stderr, streams, heap limits
)

if(DEFINED FIXTURE)
    set(object ${WORK_DIR}/heap_user.o)
    file(MAKE_DIRECTORY ${WORK_DIR})
    string(REPLACE "|" ";" flags "${CXX_FLAGS}")
    execute_process(
        COMMAND ${CXX} ${flags} -Os -ffreestanding -fexceptions -c ${FIXTURE} -o ${object}
        RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "cannot compile ${FIXTURE}:\n${errors}")
    endif()
    set(objects ${object})
else()
    file(STRINGS ${OBJECTS} objects)
    if(NOT objects)
        message(FATAL_ERROR "${OBJECTS} lists no objects")
    endif()
endif()

execute_process(COMMAND ${NM} -u -A ${objects} OUTPUT_VARIABLE undefined RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${NM} failed: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${undefined}")
set(refused "")
set(refused_names "")
foreach(line IN LISTS lines)
    # "path/to/file.obj:         U symbol"
    if(NOT line MATCHES "^(.*): +U (.+)$")
        continue()
    endif()
    set(object_path ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2})
    foreach(pattern IN LISTS forbidden)
        if(symbol MATCHES "${pattern}")
            get_filename_component(name ${object_path} NAME)
            string(APPEND refused "  ${name}: ${symbol}\n")
            list(APPEND refused_names ${symbol})
            break()
        endif()
    endforeach()
endforeach()

if(DEFINED FIXTURE)
    string(REPLACE "," ";" expected "${EXPECT}")
    foreach(symbol IN LISTS expected)
        if(NOT symbol IN_LIST refused_names)
            message(FATAL_ERROR "the check let ${symbol} through; it refused only:\n${refused}")
        endif()
    endforeach()
    message("refused, as it must be:\n${refused}")
elseif(refused)
    message(FATAL_ERROR "target objects use the heap, exceptions or printf:\n${refused}")
else()
    list(LENGTH objects count)
    message("${count} target objects, none using the heap, exceptions or printf")
endif()
