# cmake -DBRELLIX_CMAKE=<repo>/cmake -DWORK=dir -P arguments_test.cmake
# brellix_add_firmware's arguments, at configure time, in a small project that
# only configures (one build folder, so the compiler is looked for once):
# each bad call refused with its one message; then the good calls in one
# project, whose window captions are compiled and printed byte for byte.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src)
file(WRITE ${WORK}/src/menu.cpp "")
# A scenario, and one whose name a CMake list splits in two.
file(WRITE ${WORK}/src/scen/good.yaml "")
file(WRITE "${WORK}/src/scen/a;b.yaml" "")

# The project around <calls>: the hosts' libraries stand in as empty targets,
# since nothing of the firmware is built.
function(configure calls out_status out_text)
    file(WRITE ${WORK}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(arguments LANGUAGES CXX)
set(BRELLIX_VERSION 0)
add_library(Brellix::runner INTERFACE IMPORTED)
add_library(Brellix::window INTERFACE IMPORTED)
include(${BRELLIX_CMAKE}/BrellixFirmware.cmake)
string(ASCII 127 del)
set(file_with_semicolon \"scen/a;b.yaml\")
${calls}
")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -DBRELLIX_BUILD_WEB=OFF
            -DBRELLIX_BUILD_BOARDS=OFF
        RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}") # CMake wraps its messages
    set(${out_status} ${status} PARENT_SCOPE)
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

set(pool_error "brellix_add_firmware\\(fw\\): POOL_SIZE must be a decimal number 1-255, not")
# A '.' for each ';', which would split the table.
set(semicolon_error "brellix_add_firmware\\(fw\\): SCENARIOS scen/a.b.yaml: a path with '.' cannot pass through CMake's lists. rename the file")
set(refused
    [[CAPTION "two\nlines"]] "brellix_add_firmware\\(fw\\): CAPTION holds a control character \\(0x0a\\)"
    [[CAPTION "rub${del}out"]] "brellix_add_firmware\\(fw\\): CAPTION holds a control character \\(0x7f\\)"
    [[POOL_SIZE 00]] "${pool_error} '00'"
    [[POOL_SIZE 010]] "${pool_error} '010'"
    [[POOL_SIZE 0]] "${pool_error} '0'"
    [[POOL_SIZE 256]] "${pool_error} '256'"
    [[POOL_SIZE 1x]] "${pool_error} '1x'"
    [[POOL_SIZE ""]] "brellix_add_firmware\\(fw\\): no value after POOL_SIZE"
    [[POOL_SIZE]] "brellix_add_firmware\\(fw\\): no value after POOL_SIZE"
    [[CAPTION POOL_SIZE 4]] "brellix_add_firmware\\(fw\\): no value after CAPTION"
    [[CAPTION "" POOL_SIZE 4]] "brellix_add_firmware\\(fw\\): no value after CAPTION"
    [[LOOK fancy]] "brellix_add_firmware\\(fw\\): LOOK must be classic\\|module, not 'fancy'"
    [[ROM A00]] "brellix_add_firmware\\(fw\\): ROM must be a00\\|a02, not 'A00'"
    [[COLORS green]] "brellix_add_firmware\\(fw\\): COLORS must be yellow-green\\|blue, not 'green'"
    [[LOOK ROM a02]] "brellix_add_firmware\\(fw\\): no value after LOOK"
    [[COLORS ""]] "brellix_add_firmware\\(fw\\): no value after COLORS"
    [[SCENARIOS "${file_with_semicolon}"]] "${semicolon_error}"
    [[SCENARIOS scen/good.yaml ${file_with_semicolon}]] "${semicolon_error}"
    [[SCENARIOS nowhere.yaml]] "brellix_add_firmware\\(fw\\): SCENARIOS .*/nowhere.yaml: there is no such file or folder"
    [[SCENARIOS scen]] "brellix_add_firmware\\(fw\\): SCENARIOS .*/scen is a folder. name the scenario files in it"
)
list(LENGTH refused length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET refused ${i} arguments)
    list(GET refused ${j} error)
    configure("brellix_add_firmware(fw SOURCES menu.cpp ${arguments})" status text)
    if(status EQUAL 0 OR NOT text MATCHES "${error}")
        message(SEND_ERROR "brellix_add_firmware(fw SOURCES menu.cpp ${arguments}) was not refused with\n"
            "  ${error}\nbut gave (${status}):\n${text}")
    endif()
endforeach()
configure([[brellix_add_firmware(fw SOURCES CAPTION x)]] status text)
if(status EQUAL 0 OR NOT text MATCHES "brellix_add_firmware\\(fw\\): no value after SOURCES")
    message(SEND_ERROR "SOURCES with no file was not refused:\n${text}")
endif()

# What a shell, make, the compiler or a CMake list would take apart (SEMI
# stands for a semicolon, which a list item cannot hold).
set(captions "FanSEMI greenhouse" "Fan #1" "$(HOME)" "a \"quoted\" \\ back" "Grün 温室" "100% 'done' @x@ \${y}")
set(calls [[
brellix_add_firmware(pool_1 SOURCES menu.cpp POOL_SIZE 1)
brellix_add_firmware(pool_255 SOURCES menu.cpp POOL_SIZE 255)
brellix_add_firmware(module_look SOURCES menu.cpp LOOK module ROM a02 COLORS blue)
brellix_add_firmware(scenario_given SOURCES menu.cpp SCENARIOS scen/good.yaml)
file(WRITE ${CMAKE_BINARY_DIR}/print.cpp "#include <cstdio>\n#include \"brellix_caption.h\"\nint main() { return std::fputs(BRELLIX_CAPTION, stdout) < 0; }\n")
]])
set(index 0)
foreach(caption IN LISTS captions)
    string(REPLACE "SEMI" ";" caption "${caption}")
    string(REPLACE "\\" "\\\\" quoted "${caption}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(APPEND calls "brellix_add_firmware(caption_${index} SOURCES menu.cpp CAPTION \"${quoted}\")
add_executable(print_${index} \${CMAKE_BINARY_DIR}/print.cpp)
target_include_directories(print_${index} PRIVATE \${CMAKE_BINARY_DIR}/caption_${index}-caption)
")
    math(EXPR index "${index} + 1")
endforeach()
configure("${calls}" status text)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the good calls were refused (${status}):\n${text}")
endif()
list(LENGTH captions count)
math(EXPR last "${count} - 1")
set(targets)
foreach(index RANGE ${last})
    list(APPEND targets print_${index})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build -j2 --target ${targets}
    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the captions do not compile:\n${text}")
endif()
foreach(index RANGE ${last})
    list(GET captions ${index} caption)
    string(REPLACE "SEMI" ";" caption "${caption}")
    execute_process(COMMAND ${WORK}/build/print_${index} OUTPUT_VARIABLE printed)
    if(NOT printed STREQUAL caption)
        message(SEND_ERROR "the caption '${caption}' came out as '${printed}'")
    endif()
endforeach()
