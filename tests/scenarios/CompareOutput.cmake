# cmake -DCOMMAND=... -DMODE=--trace -DSCENARIO=x.yaml -DEXPECTED=x.trace -P CompareOutput.cmake
# Fails unless the command's output in that mode is exactly EXPECTED. The
# scenario is named relative to its folder, as the expected text was made.
cmake_path(GET SCENARIO PARENT_PATH folder)
cmake_path(GET SCENARIO FILENAME name)
execute_process(COMMAND ${COMMAND} ${MODE} ${name}
    WORKING_DIRECTORY ${folder}
    OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT actual STREQUAL expected)
    message(FATAL_ERROR "${MODE} ${name} (exit ${status}) differs from ${EXPECTED}:\n${actual}${errors}")
endif()
