# cmake -DRUN_BOARD=BrellixRunBoard.cmake -DSCENARIO=file.yaml -DWORK_DIR=... -P stale_image.cmake
# A board image whose digest file does not match its scenario (the scenario
# changed after the build) is refused before anything runs, in one line that
# says to rebuild; a matching digest lets the run go on (here to a runner
# that fails at once, which shows the check was passed).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/tour.elf "not run")
file(SHA256 ${SCENARIO} digest)
set(common -DQEMU=false -DMACHINE=microbit -DIMAGE=${WORK_DIR}/tour.elf -DRUN=false -DSCENARIO=${SCENARIO}
    -DWORK_DIR=${WORK_DIR}/run "-DREBUILD=cmake --build build --target tour-boards" -P ${RUN_BOARD})
foreach(case stale missing fresh)
    file(REMOVE ${WORK_DIR}/tour.sha256)
    if(case STREQUAL "stale")
        string(REPLACE "a" "b" other "${digest}")
        string(REPLACE "0" "1" other "${other}")
        file(WRITE ${WORK_DIR}/tour.sha256 "${other}\n")
    elseif(case STREQUAL "fresh")
        file(WRITE ${WORK_DIR}/tour.sha256 "${digest}\n")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} ${common} RESULT_VARIABLE status ERROR_VARIABLE err)
    set(stale_line "${SCENARIO}: board image out of date: rebuild \\(cmake --build build --target tour-boards\\)")
    if(status STREQUAL "0")
        message(FATAL_ERROR "${case} image: the board run passed:\n${err}")
    elseif(case STREQUAL "fresh" AND err MATCHES "out of date")
        message(FATAL_ERROR "an image built from the scenario as it is was called out of date:\n${err}")
    elseif(NOT case STREQUAL "fresh" AND NOT err MATCHES "^${stale_line}\n")
        message(FATAL_ERROR "${case} digest: no out-of-date line:\n${err}")
    endif()
endforeach()
