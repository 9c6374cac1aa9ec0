# The demonstration on the ATmega328P: no object touches the heap or stdio,
# and the footprint stays within its own budget.
get_target_property(avr_dir brellix-boards BRELLIX_BOARD_DIR_atmega328p)
add_test(NAME board.atmega328p.no_heap
    COMMAND ${CMAKE_COMMAND} -DNM=${BRELLIX_AVR_NM} -DOBJECTS=${avr_dir}/objects.txt
        -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_heap.cmake)
add_test(NAME board.atmega328p.no_heap_check_refuses_heap_use
    COMMAND ${CMAKE_COMMAND} -DNM=${BRELLIX_AVR_NM} -DCXX=${BRELLIX_AVR_GXX} "-DCXX_FLAGS=-mmcu=atmega328p|-std=c++17"
        -DFIXTURE=${CMAKE_CURRENT_SOURCE_DIR}/heap_user.cpp -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/heap_user_avr
        -DEXPECT=malloc,free,_sbrk,_Znwj,_ZdlPvj,__cxa_guard_acquire,__cxa_throw,__gxx_personality_sj0,printf,printf_P,__iob,fdevopen
        -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_heap.cmake)
add_test(NAME board.atmega328p.footprint_within_budget
    COMMAND tools/footprint/footprint.sh check ${avr_dir}/footprint/brellix-footprint.map
        tools/footprint/budget-atmega328p.txt
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(board.atmega328p.no_heap board.atmega328p.no_heap_check_refuses_heap_use
    board.atmega328p.footprint_within_budget PROPERTIES LABELS board TIMEOUT 120)

# An image that never ends is a failure, not a slow success.
brellix_simavr(simavr)
add_test(NAME board.atmega328p.simavr_refuses_a_run_that_never_ends
    COMMAND ${CMAKE_COMMAND} -DCXX=${BRELLIX_AVR_GXX} -DSIMAVR=${simavr}
        -DFIXTURE=${CMAKE_CURRENT_SOURCE_DIR}/never_ends.cpp -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/never_ends
        -P ${CMAKE_CURRENT_SOURCE_DIR}/simavr_refuses.cmake)
set_tests_properties(board.atmega328p.simavr_refuses_a_run_that_never_ends PROPERTIES LABELS board TIMEOUT 120)

# The demonstration's flashable images, as a board runs them: under
# brellix-run --avr on chip time, with the module and the keys wired as on a
# keypad shield, and on an I2C backpack at 0x27. Each case: image, wiring,
# scenario.
foreach(case shield:keypad-shield:welcome shield:keypad-shield:menu shield:keypad-shield:edit i2c:i2c-0x27:edit)
    string(REPLACE ":" ";" parts ${case})
    list(GET parts 0 image)
    list(GET parts 1 wiring)
    list(GET parts 2 scenario)
    add_test(NAME board.atmega328p.${image}.${scenario}
        COMMAND $<TARGET_FILE:brellix-run> --avr ${avr_dir}/brellix-atmega328p-${image}.elf --wiring ${wiring}
            ${CMAKE_CURRENT_SOURCE_DIR}/shield/${scenario}.yaml)
    set_tests_properties(board.atmega328p.${image}.${scenario} PROPERTIES LABELS "board;chip" TIMEOUT 60)
endforeach()
