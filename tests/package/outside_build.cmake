# cmake -DSOURCE=examples/fan -DBUILD=dir [-DPREFIX=tree] [-DBRELLIX_SOURCE=repo]
#       [-DTARGETS=t1,t2] [-DCTEST_ARGS=a,b] [-DLOOK_USER=tests/package/look_user] [-DNO_CHIP_HOST_BUILT=ON]
#       -P outside_build.cmake
# Builds a firmware project as its user would, against an installed Brellix
# tree (PREFIX) or a Brellix source tree (BRELLIX_SOURCE, through
# add_subdirectory), then runs its tests; with LOOK_USER and PREFIX, builds
# and runs that program against the tree's Brellix::module too; with
# NO_CHIP_HOST_BUILT, the chip tests must have used the tree's chip host,
# building none. Any failure fails, with its output.
cmake_minimum_required(VERSION 3.25)
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}")
    endif()
    message("${what}: done")
endfunction()

file(REMOVE_RECURSE ${BUILD})
set(args -DCMAKE_BUILD_TYPE=Release)
if(DEFINED PREFIX)
    list(APPEND args -DCMAKE_PREFIX_PATH=${PREFIX})
else()
    # Only what the firmware needs: no window, no Brellix tests.
    list(APPEND args -DBRELLIX_SOURCE_DIR=${BRELLIX_SOURCE} -DBRELLIX_BUILD_HOST=OFF)
endif()
run("configure" ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} ${args})
set(targets)
if(DEFINED TARGETS)
    string(REPLACE "," ";" names "${TARGETS}")
    foreach(name IN LISTS names)
        list(APPEND targets --target ${name})
    endforeach()
endif()
run("build" ${CMAKE_COMMAND} --build ${BUILD} -j2 ${targets})
string(REPLACE "," ";" ctest_args "${CTEST_ARGS}")
run("ctest" ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD} -j2 --output-on-failure --no-tests=error ${ctest_args})
if(NO_CHIP_HOST_BUILT AND EXISTS ${BUILD}/brellix-simavr)
    message(FATAL_ERROR "the build made a chip host of its own: the tree's was not found")
endif()

if(DEFINED LOOK_USER AND DEFINED PREFIX)
    file(REMOVE_RECURSE ${BUILD}-look)
    run("configure the module's user" ${CMAKE_COMMAND} -S ${LOOK_USER} -B ${BUILD}-look -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_PREFIX_PATH=${PREFIX})
    run("build the module's user" ${CMAKE_COMMAND} --build ${BUILD}-look -j2)
    run("run the module's user" ${BUILD}-look/look_user)
endif()
