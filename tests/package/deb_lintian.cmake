# cmake -DBUILD_DIR=... -DLINTIAN=lintian -P deb_lintian.cmake
# lintian on the .deb that package.deb made: any error fails; the warnings
# are shown.
cmake_minimum_required(VERSION 3.25)
file(GLOB debs ${BUILD_DIR}/brellix_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${BUILD_DIR}, found ${count}: ${debs}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error ${debs} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian found errors in ${debs} (${status})")
endif()
