# The device side on Cortex-M boards run by QEMU. Each board is a build tree
# of its own (target/, cross-compiled with cmake/arm-none-eabi.cmake),
# driven from here as an external project so that building everything builds
# the images too, after brellix-run, which turns the scenario into events.
#   brellix-boards   builds every board image
#   footprint        prints the device side's flash and RAM per object and
#                    the stack depth each board reached
# Sets BRELLIX_BOARDS_ENABLED, and for each board in BRELLIX_BOARDS its
# build tree in BRELLIX_BOARD_DIR_<board>.
include(ExternalProject)

set(BRELLIX_BOARDS mps2-an385 microbit)
set(BRELLIX_BOARD_CPU_mps2-an385 cortex-m3)
set(BRELLIX_BOARD_CPU_microbit cortex-m0plus) # the core QEMU's nRF51 runs is ARMv6-M
set(BRELLIX_BOARD_SCENARIO ${PROJECT_SOURCE_DIR}/tests/scenarios/board-tour.yaml)
set(BRELLIX_FOOTPRINT_BOARD microbit)

find_program(BRELLIX_ARM_GXX arm-none-eabi-g++)
find_program(BRELLIX_ARM_NM arm-none-eabi-nm)
find_program(BRELLIX_QEMU_ARM qemu-system-arm)
set(BRELLIX_BOARDS_ENABLED OFF)
if(NOT BRELLIX_ARM_GXX OR NOT BRELLIX_ARM_NM OR NOT BRELLIX_QEMU_ARM)
    message(STATUS "Cortex-M images skipped: they need gcc-arm-none-eabi and qemu-system-arm "
                   "(scripts/install-deps.sh test installs them)")
    return()
endif()
set(BRELLIX_BOARDS_ENABLED ON)

add_custom_target(brellix-boards)
foreach(board IN LISTS BRELLIX_BOARDS)
    set(BRELLIX_BOARD_DIR_${board} ${CMAKE_BINARY_DIR}/target/${board})
    ExternalProject_Add(board-${board}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/target
        BINARY_DIR ${BRELLIX_BOARD_DIR_${board}}
        PREFIX ${CMAKE_BINARY_DIR}/target/${board}-prefix
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/arm-none-eabi.cmake
            -DBRELLIX_ARM_CPU=${BRELLIX_BOARD_CPU_${board}}
            -DBRELLIX_BOARD=${board}
            -DBRELLIX_RUN=$<TARGET_FILE:brellix-run>
            -DBRELLIX_SCENARIO=${BRELLIX_BOARD_SCENARIO}
            -DBRELLIX_WARNINGS_AS_ERRORS=${BRELLIX_WARNINGS_AS_ERRORS}
        # The sub-build tracks its own sources; let it look every time.
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        DEPENDS brellix-run
    )
    add_dependencies(brellix-boards board-${board})
endforeach()

set(_footprint_dir ${BRELLIX_BOARD_DIR_${BRELLIX_FOOTPRINT_BOARD}})
set(_footprint_commands
    COMMAND ${PROJECT_SOURCE_DIR}/bench/footprint/footprint.sh table ${_footprint_dir}/footprint/brellix-footprint.map)
foreach(board IN LISTS BRELLIX_BOARDS)
    list(APPEND _footprint_commands
        COMMAND ${PROJECT_SOURCE_DIR}/bench/footprint/footprint.sh stack ${BRELLIX_QEMU_ARM} ${board}
                ${BRELLIX_BOARD_DIR_${board}}/brellix-board.elf)
endforeach()
add_custom_target(footprint ${_footprint_commands}
    COMMENT "Footprint of the device side on a Cortex-M0+, and the stack each board image used"
    VERBATIM
)
add_dependencies(footprint brellix-boards)
