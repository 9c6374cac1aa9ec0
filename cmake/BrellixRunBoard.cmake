# cmake -DQEMU=... | -DSIMAVR=... -DMACHINE=... -DIMAGE=... -DRUN=brellix-run
#       -DSCENARIO=... -DWORK_DIR=... [-DREBUILD="cmake --build ..."] -P BrellixRunBoard.cmake
# Runs a board image under QEMU (Cortex-M) or brellix-simavr (AVR) and holds
# its output to what brellix-run --replay prints for the same scenario on the
# host: the same bytes, a complete run ("end" last), and a clean end (a
# semihosting exit; on AVR, sleeping with interrupts off).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/BrellixBoardCommand.cmake)
if(NOT DEFINED SIMAVR AND NOT DEFINED QEMU)
    message(FATAL_ERROR "BrellixRunBoard.cmake needs -DQEMU=... or -DSIMAVR=...")
endif()
foreach(var MACHINE IMAGE RUN SCENARIO WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "BrellixRunBoard.cmake needs -D${var}=...")
    endif()
endforeach()
if(DEFINED SIMAVR)
    brellix_board_command(board_command ${MACHINE} SIMAVR ${SIMAVR})
else()
    brellix_board_command(board_command ${MACHINE} QEMU ${QEMU})
endif()
list(APPEND board_command ${IMAGE})
# An image replays the scenario it was built from: one built before the
# scenario last changed would fail on every panel since. Its digest lies
# beside it (<stem>.sha256).
string(REGEX REPLACE "\\.elf$" ".sha256" digest_file "${IMAGE}")
file(SHA256 ${SCENARIO} digest)
set(built "")
if(EXISTS ${digest_file})
    file(STRINGS ${digest_file} built LIMIT_COUNT 1)
endif()
if(NOT EXISTS ${IMAGE} OR NOT built STREQUAL digest)
    if(NOT REBUILD)
        set(REBUILD "cmake --build <build dir>")
    endif()
    message("${SCENARIO}: board image out of date: rebuild (${REBUILD})") # one line, never reflowed
    message(FATAL_ERROR "${IMAGE} was not built from the scenario as it is now")
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
set(host_out ${WORK_DIR}/host.txt)
set(board_out ${WORK_DIR}/board.txt)
file(REMOVE ${host_out} ${board_out})

execute_process(
    COMMAND ${RUN} --replay ${SCENARIO}
    OUTPUT_FILE ${host_out}
    ERROR_VARIABLE host_err
    RESULT_VARIABLE host_status
)
if(NOT host_status STREQUAL "0")
    message(FATAL_ERROR "${RUN} --replay ${SCENARIO} failed (${host_status}):\n${host_err}")
endif()

execute_process(
    COMMAND ${board_command}
    OUTPUT_FILE ${board_out}
    ERROR_VARIABLE board_err
    RESULT_VARIABLE board_status
    TIMEOUT 60
)
# The image's own report (its stack depth) arrives on standard error.
string(STRIP "${board_err}" board_err)
message("${MACHINE}: ${board_err}")
if(NOT board_status STREQUAL "0")
    message(FATAL_ERROR "${IMAGE} on ${MACHINE} did not exit cleanly: ${board_status}")
endif()

# Both sides must have run to the end: two empty outputs are equal too.
foreach(out ${host_out} ${board_out})
    file(READ ${out} text)
    if(NOT text MATCHES "^start\n.*\nend\n$")
        message(FATAL_ERROR "${out} is not a complete replay (empty, or cut before \"end\")")
    endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${host_out} ${board_out} RESULT_VARIABLE differ)
if(NOT differ STREQUAL "0")
    execute_process(COMMAND diff -u ${host_out} ${board_out} OUTPUT_VARIABLE diff)
    message("${diff}") # verbatim; an error message would be reflowed
    message(FATAL_ERROR "The board's panels differ from the host's (host.txt, board.txt in ${WORK_DIR})")
endif()
file(SIZE ${board_out} size)
message("${MACHINE}: ${size} bytes of panels, identical to the host's")
